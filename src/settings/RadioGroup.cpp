#include "settings/RadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), group(new QButtonGroup(this))
{
    auto* layout = new QVBoxLayout(this);
    for (const QString& item : items) {
        auto* button = new QRadioButton(item, this);
        group->addButton(button, Count());
        layout->addWidget(button);
        buttons.push_back(button);
    }
    connect(group, &QButtonGroup::idToggled, this, &TRadioGroup::UpdateTabStop);
    UpdateTabStop();
}

// Tab enters the group at its selected item, or at the first when none is
// selected; the arrow keys move within it.
void TRadioGroup::UpdateTabStop()
{
    const int stop = std::max(ItemIndex(), 0);
    for (int i = 0; i < Count(); ++i) {
        QRadioButton* button = Button(i);
        const Qt::FocusPolicy policy = button->focusPolicy();
        button->setFocusPolicy(i == stop ? Qt::FocusPolicy(policy | Qt::TabFocus)
                                         : Qt::FocusPolicy(policy & ~Qt::TabFocus));
    }
}

int TRadioGroup::ItemIndex() const
{
    return group->checkedId();
}

void TRadioGroup::SetItemIndex(int index)
{
    index = std::clamp(index, -1, Count() - 1);
    if (index >= 0) {
        buttons[static_cast<std::size_t>(index)]->setChecked(true);
        return;
    }
    // An exclusive group refuses to uncheck its last checked button.
    if (QAbstractButton* checked = group->checkedButton()) {
        group->setExclusive(false);
        checked->setChecked(false);
        group->setExclusive(true);
        UpdateTabStop();
    }
}
