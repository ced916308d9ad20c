// TStatusBar: the status line at the bottom of the main window, with its panels.
#pragma once

#include <QList>
#include <QWidget>

class QLabel;

class TStatusBar : public QWidget {
    Q_OBJECT
public:
    explicit TStatusBar(QWidget* parent);

    // Adds a panel; the last panel runs to the right end of the line whatever its width.
    void AddPanel(int width, const QString& text = QString());
    QString PanelText(int index) const;
    void SetPanelText(int index, const QString& text);

private:
    QList<QLabel*> FPanels;
};
