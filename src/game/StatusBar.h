#pragma once
// A status bar of three sunken panels: 100 pixels, 100 pixels and the rest.

#include <QString>
#include <QWidget>
#include <array>

class QLabel;

class TStatusBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int Height = 19;

    explicit TStatusBar(QWidget* parent);

    void SetPanelText(int panel, const QString& text);
    QString PanelText(int panel) const;
    QRect PanelGeometry(int panel) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::array<QLabel*, 3> panels{};
};
