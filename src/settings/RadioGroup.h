#pragma once
// A framed group of radio buttons whose selection is one index, -1 for none.

#include <QGroupBox>
#include <QStringList>
#include <vector>

class QButtonGroup;
class QRadioButton;

class TRadioGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)

public:
    TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent);

    int ItemIndex() const;
    // Values below -1 become -1 (nothing selected), values past the last item
    // become the last item.
    void SetItemIndex(int index);

    int Count() const { return static_cast<int>(buttons.size()); }
    QRadioButton* Button(int index) const { return buttons.at(static_cast<std::size_t>(index)); }

private:
    void UpdateTabStop();

    QButtonGroup* group;
    std::vector<QRadioButton*> buttons;
};
