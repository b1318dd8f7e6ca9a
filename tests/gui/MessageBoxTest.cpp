// The message box: escape and close rules per button set, the default button, Help, the check
// box, the search for the text's width, and RTF texts shown without their formatting.

#include <QCheckBox>
#include <QCloseEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

#include "GuiTestSupport.h"
#include "gui/MessageBoxDialog.h"
#include "gui/RtfText.h"

using namespace lexaport;
using namespace lexaport::gui;
using namespace lexaport::platform;

namespace {

// A marker in the data tables, not a dialog result: the box must still be visible after the key or
// close event.
constexpr int kStaysOpen = -1;

// The document's height when laid out `width` pixels wide, as FitText measures it.
int HeightAt(QTextEdit& edit, int width) {
  // Setting the text width re-lays the document, so the height read next is the one at this width.
  // It is rounded up because size() is fractional.
  edit.document()->setTextWidth(width);
  return static_cast<int>(std::ceil(edit.document()->size().height()));
}

}  // namespace

// Each private slot is one QtTest case; a slot with a matching _data slot runs once per row of
// that table.
class MessageBoxTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void escapeAndClose_data() {
    // Row names start with the set's number, as passed to MessageBoxDialog.
    QTest::addColumn<quint32>("type");
    QTest::addColumn<int>("escape");       // the result Escape ends the box with, or kStaysOpen
    QTest::addColumn<int>("close");        // the same for the close box
    QTest::addColumn<bool>("closeButton");  // the window offers a close button
    QTest::newRow("0 OK") << quint32(kMbOk) << kIdOk << kIdOk << true;
    QTest::newRow("1 OK Cancel") << quint32(kMbOkCancel) << kIdCancel << kIdCancel << true;
    // Without a Cancel button neither Escape nor the close box may end the box, and the window
    // offers no close button.
    QTest::newRow("2 Abort Retry Ignore") << quint32(kMbAbortRetryIgnore) << kStaysOpen << kStaysOpen << false;
    QTest::newRow("3 Yes No Cancel") << quint32(kMbYesNoCancel) << kIdCancel << kIdCancel << true;
    QTest::newRow("4 Yes No") << quint32(kMbYesNo) << kIdNo << kIdNo << true;
    QTest::newRow("5 Retry Cancel") << quint32(kMbRetryCancel) << kIdCancel << kIdCancel << true;
    QTest::newRow("6 Delete Ignore") << quint32(kMbDeleteIgnore) << kStaysOpen << kStaysOpen << false;
    // The box's own sets with Cancel: Escape goes through the Cancel button, the close box does
    // nothing.
    QTest::newRow("7 Append Overwrite Cancel") << quint32(kMbAppendOverwriteCancel) << kIdCancel << kStaysOpen << true;
    QTest::newRow("8 Retry Options Cancel") << quint32(kMbRetryOptionsCancel) << kIdCancel << kStaysOpen << true;
    QTest::newRow("9 Close files New session Cancel")
        << quint32(kMbCloseFilesNewSessionCancel) << kIdCancel << kStaysOpen << true;
    QTest::newRow("10 Continue E-Define Replace Cancel")
        << quint32(kMbContinueEDefineReplaceCancel) << kIdCancel << kStaysOpen << true;
    // Like Abort Retry Ignore: no Cancel, so nothing but a button ends it.
    QTest::newRow("11 All Yes No") << quint32(kMbAllYesNo) << kStaysOpen << kStaysOpen << false;
    // Help takes a place of its own: OK and Help are no longer "one OK button".
    QTest::newRow("0 with Help") << quint32(kMbOk | kMbHelp) << kStaysOpen << kStaysOpen << false;
  }

  void escapeAndClose() {
    QFETCH(quint32, type);
    QFETCH(int, escape);
    QFETCH(int, close);
    QFETCH(bool, closeButton);
    {
      // Each check gets a box of its own, since Escape may already have ended the first one.
      MessageBoxDialog box("Text", type);
      box.show();
      QVERIFY(QTest::qWaitForWindowExposed(&box));
      QCOMPARE(bool(box.windowFlags() & Qt::WindowCloseButtonHint), closeButton);
      QTest::keyClick(&box, Qt::Key_Escape);
      // The box counts as ended when it is hidden; its result is only compared when the row
      // expects it to end.
      QCOMPARE(box.isVisible(), escape == kStaysOpen);
      if (escape != kStaysOpen) QCOMPARE(box.result(), escape);
    }
    {
      MessageBoxDialog box("Text", type);
      box.show();
      QVERIFY(QTest::qWaitForWindowExposed(&box));
      // A close event sent straight to the box stands for the title bar's close box; whether it
      // closes is up to the dialog.
      QCloseEvent event;
      QApplication::sendEvent(&box, &event);
      QCOMPARE(box.isVisible(), close == kStaysOpen);
      if (close != kStaysOpen) QCOMPARE(box.result(), close);
    }
  }

  void captionsAndResults() {
    // The box shows the layout's buttons in order, and each button ends it with its own result.
    for (quint32 set = 0; set < 12; ++set) {
      const MessageBoxLayout layout = LayoutMessageBox(set);
      for (int position = 0; position < 4; ++position) {
        // A fresh box for each position, because the click below ends it.
        MessageBoxDialog box("Text", set);
        box.show();
        // Positions the layout leaves unused must be hidden, not just empty.
        QCOMPARE(box.Button(position)->isVisible(), layout.buttons[position].Used());
        if (!layout.buttons[position].Used()) continue;
        QCOMPARE(box.Button(position)->text(), QString::fromStdString(layout.buttons[position].caption));
        box.Button(position)->click();
        QVERIFY(!box.isVisible());
        QCOMPARE(box.result(), layout.buttons[position].result);
      }
    }
  }

  void defaultButtonTakesEnter_data() {
    QTest::addColumn<quint32>("type");
    QTest::addColumn<int>("result");
    QTest::newRow("first of Yes No") << quint32(kMbYesNo) << kIdYes;
    // kMbDefaultButton2 moves the default from the first button to the second, so Return ends Yes
    // No with No.
    QTest::newRow("second of Yes No") << quint32(kMbYesNo | kMbDefaultButton2) << kIdNo;
    QTest::newRow("third of Abort Retry Ignore") << quint32(kMbAbortRetryIgnore | kMbDefaultButton3) << kIdIgnore;
    // Cancel is the fourth of Continue, E-Define, Replace, Cancel.
    QTest::newRow("fourth of Continue ... Cancel")
        << quint32(kMbContinueEDefineReplaceCancel | kMbDefaultButton4) << kIdCancel;
  }

  void defaultButtonTakesEnter() {
    QFETCH(quint32, type);
    QFETCH(int, result);
    MessageBoxDialog box("Text", type);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTest::keyClick(&box, Qt::Key_Return);
    QVERIFY(!box.isVisible());
    QCOMPARE(box.result(), result);
  }

  void helpShowsItsBoxAndKeepsTheBoxOpen() {
    MessageBoxDialog box("Text", kMbYesNo | kMbHelp);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QCOMPARE(box.Button(2)->text(), QStringLiteral("&Help"));
    QString helpTitle, helpText;
    // Registered before the click, because the click opens a modal QMessageBox and does not return
    // until the timer answers it.
    test::WhenModal<QMessageBox>([&](QMessageBox& help) {
      helpTitle = help.windowTitle();
      helpText = help.text();
      help.accept();
    });
    // With Yes No plus Help, Help takes position 2.
    box.Button(2)->click();
    QCOMPARE(helpTitle, QStringLiteral("Help"));
    QCOMPARE(helpText, QStringLiteral("Show help"));
    // Help shows its own box but does not end this one.
    QVERIFY(box.isVisible());
    box.Button(1)->click();
    QCOMPARE(box.result(), kIdNo);
  }

  void checkBox() {
    {
      MessageBoxDialog box("Text", kMbOkCancel | kMbCheckBox);
      box.show();
      QVERIFY(box.CheckBox()->isVisible());
      QCOMPARE(box.CheckBox()->text(), QString::fromUtf8(kCheckBoxText));
      box.CheckBox()->setChecked(true);
      box.Button(1)->click();
      QCOMPARE(box.result(), kIdCancel);
      // The check box's state stays readable after the box has ended, here through Cancel.
      QVERIFY(box.CheckBoxChecked());
    }
    {
      MessageBoxDialog box("Text", kMbOkCancel);
      box.show();
      // Without kMbCheckBox the check box exists but is hidden.
      QVERIFY(!box.CheckBox()->isVisible());
    }
  }

  void fitTextTakesTheNarrowestWidthOfTheReferenceHeight() {
    // The reference width is 7/10 of this: 700 pixels.
    const int screenWidth = 1000;
    const QString paragraph = QStringLiteral(
        "There is not enough room for all of the selected dictionaries.  No files transferred.  The job "
        "dictionaries MAY be able to be transferred if you choose to also send your personal dictionary "
        "along with them.");
    QTextEdit word, text;
    // Both edits break the same way, so a word too long for a line can still wrap.
    word.setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    text.setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    word.setPlainText(QStringLiteral("Finished."));
    // The doubled paragraph takes several lines at 700 pixels, while "Finished." takes one.
    text.setPlainText(paragraph + QLatin1Char(' ') + paragraph);

    const QSize wordSize = FitText(word, screenWidth);
    const QSize textSize = FitText(text, screenWidth);
    QVERIFY(wordSize.width() < textSize.width());
    // FitText never goes wider than the 700-pixel reference.
    QVERIFY(textSize.width() <= screenWidth * 7 / 10);
    // As tall as at 7/10 of the screen, and one pixel narrower would be taller.
    for (QTextEdit* edit : {&word, &text}) {
      const QSize size = edit == &word ? wordSize : textSize;
      const int reference = HeightAt(*edit, screenWidth * 7 / 10);
      QCOMPARE(HeightAt(*edit, size.width()), reference);
      QCOMPARE(size.height(), reference);
      // The width is the narrowest that keeps the reference height: one pixel less adds a line.
      QVERIFY(HeightAt(*edit, size.width() - 1) > reference);
    }
  }

  void boxIsAsWideAsItsWidestPart() {
    // One word: the buttons decide the width; many: the text does, within the screen.
    MessageBoxDialog small("Done.", kMbContinueEDefineReplaceCancel);
    const int buttonsRight = small.Button(3)->geometry().right();
    QVERIFY(small.width() >= buttonsRight);
    // The single word is narrower than the row of buttons from the first button's left edge to the
    // fourth button's right edge.
    QVERIFY(small.TextControl()->width() < small.Button(3)->geometry().right() - small.Button(0)->x());

    // 3000 characters with no blank, so the text can only wrap anywhere.
    const std::string longText(3000, 'x');
    MessageBoxDialog large(longText.c_str(), kMbOk);
    QVERIFY(large.width() <= large.screen()->availableGeometry().width());
    QVERIFY(large.TextControl()->width() > large.Button(0)->width() * 3);
    // The buttons sit below the text, not beside it.
    QVERIFY(large.Button(0)->y() >= large.TextControl()->geometry().bottom());
  }

  void nullTextShowsError() {
    // A null text is shown as "Error".
    MessageBoxDialog box(nullptr, kMbOk);
    QCOMPARE(box.TextControl()->toPlainText(), QStringLiteral("Error"));
  }

  void rtfTextIsShownWithoutFormatting() {
    MessageBoxDialog box("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Unable to convert \\b job.rtf\\b0 .\\par Done}",
                         kMbOk);
    // The font table and \b markers are dropped, and \par becomes a newline.
    QCOMPARE(box.TextControl()->toPlainText(), QStringLiteral("Unable to convert job.rtf.\nDone"));
  }

  void rtfToPlainText_data() {
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    // The font, colour and style tables, \info and any \* destination are skipped with everything
    // inside them.
    QTest::newRow("tables and destinations dropped")
        << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
                      "{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}}{\\*\\generator W;}\\pard Text}")
        << QStringLiteral("Text");
    QTest::newRow("escaped braces and backslash") << QByteArray("{\\rtf1 a\\{b\\}c\\\\d}") << QStringLiteral("a{b}c\\d");
    // Each \'hh is read as a Windows-1252 byte, so \'80 gives the euro sign.
    QTest::newRow("Windows-1252 escapes") << QByteArray("{\\rtf1 caf\\'e9 \\'93q\\'94 \\'80}")
                                          << QString::fromUtf8("café “q” €");
    QTest::newRow("unicode with fallback skipped")
        << QByteArray("{\\rtf1\\uc1 a\\u8212?b\\u-3913?c}") << QString::fromUtf8("a—b\xEF\x82\xB7" "c");
    QTest::newRow("paragraphs, lines and tabs") << QByteArray("{\\rtf1 a\\par b\\line c\\tab d\\par}")
                                                << QStringLiteral("a\nb\nc\td");
    // The one blank that ends \b0 belongs to the control word, so only the second blank is text.
    QTest::newRow("the blank after a control word belongs to it")
        << QByteArray("{\\rtf1\\b bold\\b0  plain}") << QStringLiteral("bold plain");
    QTest::newRow("line breaks of the file are no text") << QByteArray("{\\rtf1 one\r\ntwo}") << QStringLiteral("onetwo");
    // Unclosed groups at the end of the input still give their text.
    QTest::newRow("cut short") << QByteArray("{\\rtf1 {\\b open") << QStringLiteral("open");
  }

  void rtfToPlainText() {
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    // RtfToPlainText returns UTF-8, read back here with QString::fromStdString.
    QCOMPARE(QString::fromStdString(RtfToPlainText(rtf.toStdString())), text);
  }
};

// QTEST_MAIN creates the QApplication the dialogs need. The .moc include is required because the
// Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(MessageBoxTest)
#include "MessageBoxTest.moc"
