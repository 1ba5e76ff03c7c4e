// Links clicked in the chat: a link of another scheme asks first, in a sheet
// over the window, and opens only at "Open"; a click on the window and
// "Cancel" leave it unopened.

#include "support/TestMain.h"
#include "ui/chat/list/ChatCellEnvironment.h"
#include "ui/kit/SheetPresentation.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtGui/QDesktopServices>
#include <QtTest/QTest>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

using namespace halvery;

namespace {

// Takes the links the desktop would open for one scheme.
class LinkCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;

public Q_SLOTS:
    void take(const QUrl &url) { opened.append(url); }
};

} // namespace

class ChatLinksTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void otherSchemesAskFirst_data()
    {
        QTest::addColumn<QString>("answer"); // a button of the question; empty: a click on the window
        QTest::addColumn<bool>("opens");
        QTest::newRow("click on the window") << QString() << false;
        QTest::newRow("Cancel") << "cancel" << false;
        QTest::newRow("Open") << "open" << true;
    }
    void otherSchemesAskFirst()
    {
        QFETCH(QString, answer);
        QFETCH(bool, opens);
        LinkCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("vscode"), &catcher, "take");
        QWidget window;
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QUrl url(QStringLiteral("vscode://file/home/u/a.txt"));
        ChatLinks::open(url, &window);
        QPointer<QMessageBox> box = window.findChild<QMessageBox *>(QStringLiteral("chatLinks.confirm"));
        QVERIFY(box);
        QVERIFY(box->text().endsWith(QStringLiteral("vscode://file/home/u/a.txt")));
        QVERIFY(SheetPresentation::isSheet(box));
        QVERIFY(SheetPresentation::hasSheet(&window));
        QVERIFY(QTest::qWaitForWindowExposed(box));
        if (answer.isEmpty())
            QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
        else
            box->findChild<QPushButton *>(QStringLiteral("chatLinks.confirm.") + answer)->click();
        QTRY_VERIFY(!box);
        QDesktopServices::unsetUrlHandler(QStringLiteral("vscode"));
        QCOMPARE(catcher.opened, opens ? QList<QUrl> { url } : QList<QUrl> {});
    }

    // The one question that guards opening the link shows it as it reads: a
    // right-to-left override inside is a mark, not a turned-around name.
    void questionMarksHiddenCharacters()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("FullyDecoded")));
        const QUrl url(QStringLiteral("file:///home/u/Downloads/invoice%E2%80%AEfdp.desktop"));
        const std::optional<QString> question = ChatLinks::confirmationText(url);
        QVERIFY(question);
        QVERIFY2(question->endsWith(QString::fromUtf8("/home/u/Downloads/invoice\u27E8U+202E\u27E9fdp.desktop")),
            qPrintable(*question));
        QVERIFY(!question->contains(QChar(0x202E)));
    }

    // A link with no scheme is no address the desktop can open: no question,
    // nothing opened.
    void linkWithoutSchemeOpensNothing()
    {
        QWidget window;
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ChatLinks::open(QUrl(QStringLiteral("invoice.desktop")), &window);
        QVERIFY(!window.findChild<QMessageBox *>(QStringLiteral("chatLinks.confirm")));
    }
};

HALVERY_TEST(ChatLinksTest);
#include "ChatLinksTest.moc"
