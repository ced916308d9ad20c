// TAboutForm: the borderless About box with its picture, text and the Mail, Home page and Close
// links.
#pragma once

#include "ui/shell/FormDialog.h"

class QPlainTextEdit;
class TClickLabel;
class TClickPanel;

class TAboutForm : public TFormDialog {
    Q_OBJECT
public:
    TAboutForm();

    TClickPanel* Panel1 = nullptr;
    TClickLabel* Image1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    TClickLabel* Label1 = nullptr; // white copies, 2 pixels up and left of their links
    TClickLabel* Label3 = nullptr;
    TClickLabel* Label4 = nullptr;
    TClickLabel* MailLabel = nullptr;
    TClickLabel* HomePageLabel = nullptr;
    TClickLabel* ExitLabel = nullptr;

    void MailLabelClick();
    void HomePageLabelClick();
    void ExitLabelClick();
    void Image1Click();
    void Panel1Click();

protected:
    void showEvent(QShowEvent* event) override;
};
