// The importers' option editor (the program's QApplication comes from UiTest.cpp).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "host/qt/OptionsEditorDialog.h"

namespace {

// Edits the open dialog once it shows, then presses a button.
void WhenShown(const QString& text, QDialogButtonBox::StandardButton button) {
    // The zero-delay timer fires once an event loop runs, here the one of the modal dialog that
    // EditOptions opens afterwards. WhenShown therefore has to come before EditOptions, and the
    // lambda copies text and button because it runs after this function has returned.
    QTimer::singleShot(0, [text, button] {
        auto* dialog = dynamic_cast<MaxSDK::OptionsEditorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QPlainTextEdit*>("options")->setPlainText(text);
        dialog->findChild<QDialogButtonBox*>()->button(button)->click();
    });
}

TEST(OptionsEditor, LinesBecomeOptionTextAndCancelKeepsTheOld) {
    MaxSDK::InstallOptionsEditor(nullptr);
    IOptionsEditorService* editor = GetHostServices().OptionsEditor();
    ASSERT_NE(editor, nullptr);

    std::wstring text = L"up=y;scale=1";
    // Lines are trimmed, blank ones dropped and the rest joined with semicolons, so the four lines
    // typed here come back as two options.
    WhenShown("up=z\n  scale=0.01 \n\n", QDialogButtonBox::Ok);
    EXPECT_TRUE(editor->EditOptions(L"OBJ Options", text, nullptr));
    EXPECT_EQ(text, L"up=z;scale=0.01");

    // text still holds the result of the first edit, so a Cancel that wrote back would show up=y
    // here.
    WhenShown("up=y", QDialogButtonBox::Cancel);
    EXPECT_FALSE(editor->EditOptions(L"OBJ Options", text, nullptr));
    EXPECT_EQ(text, L"up=z;scale=0.01");
    GetHostServices().SetOptionsEditor(nullptr);
}

TEST(OptionsEditor, ApplyReportsTheTextWhileTheDialogIsOpen) {
    MaxSDK::InstallOptionsEditor(nullptr);
    std::vector<std::wstring> applied;
    std::wstring text;
    QTimer::singleShot(0, [] {
        auto* dialog = dynamic_cast<MaxSDK::OptionsEditorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QPlainTextEdit*>("options")->setPlainText("normals=off");
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Apply)->click();
        // Apply leaves the dialog open, so it has to be closed by hand or EditOptions would not
        // return. Rejecting makes it return false although the callback already received the text.
        dialog->reject();
    });
    EXPECT_FALSE(GetHostServices().OptionsEditor()->EditOptions(L"PLY Options", text,
                                                                [&](const std::wstring& t) { applied.push_back(t); }));
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0], L"normals=off");
    GetHostServices().SetOptionsEditor(nullptr);
}

}  // namespace
