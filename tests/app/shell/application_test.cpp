// The application object in this process (offscreen, private home): the
// language choice with compiled translation fixtures, the forced language,
// the settings groups, the window icon, the style scale, alerts and calls on
// the GUI thread from other threads.

#include "app/shell/application.h"
#include "app/shell/startup.h"
#include "gui/norvo_style.h"
#include "gui/scale.h"
#include "platform/alert.h"
#include "test_environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSettings>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace Norvo {
namespace {

// The values a signal was emitted with, in order.
template <typename T>
struct Emitted {
    QList<T> values;
    template <typename Signal>
    Emitted(NorvoApplication* app, Signal signal)
    {
        // The receiver is the application itself, so the connection lives as long as the
        // application does. Each emission appends its argument to values, in order.
        QObject::connect(app, signal, app, [this](T v) { values << v; });
    }
};

// Translates through whatever translators are installed at call time. The tests use it to see
// which language's files are loaded.
QString tr(const char* context, const char* text) { return QCoreApplication::translate(context, text); }

// Messages of the "lib.kernel" category, caught while the fixture lives.
QStringList g_messages;
void catchMessage(QtMsgType, const QMessageLogContext& ctx, const QString& text)
{
    // The category may be null, so it is checked first. Only messages of the one category are
    // kept.
    if (ctx.category && QByteArray(ctx.category) == "lib.kernel")
        g_messages << text;
}

class ApplicationTest : public ::testing::Test {
protected:
    // Debug output of lib.kernel is enabled, so its messages, among them the translation-loading
    // errors checked below, reach catchMessage.
    void SetUp() override
    {
        ::setenv("NORVO_LOG_RULES", "lib.kernel=debug", 1);
        // The system scope of the settings, where "ForceLang" lives.
        systemDir_ = QString::fromStdString(home_.path()) + QStringLiteral("/system");
        // Points the system scope at a folder inside the test's own home, so ForceLang is read
        // from what writeSettings puts there.
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, systemDir_);
        // Qt reads the user's settings folder from the environment once a
        // process; each test's home brings its own.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, userDir());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, userDir());
    }
    void TearDown() override
    {
        // The handler is removed before the application is destroyed. Messages after the test then
        // no longer land in g_messages.
        qInstallMessageHandler(nullptr);
        destroyApplication();
    }

    void writeSettings(const QString& dir, const QString& key, const QString& value)
    {
        QDir().mkpath(dir + QStringLiteral("/NORVO"));
        // Same file and format as storedLanguage reads. QSettings writes its values out when it
        // goes out of scope, so they are on disk before start() runs.
        QSettings s(dir + QStringLiteral("/NORVO/Linecast.conf"), QSettings::IniFormat);
        s.setValue(key, value);
    }
    QString userDir() const { return qEnvironmentVariable("XDG_CONFIG_HOME"); }
    QString storedLanguage() const
    {
        QSettings s(userDir() + QStringLiteral("/NORVO/Linecast.conf"), QSettings::IniFormat);
        return s.value(QStringLiteral("LangNo")).toString();
    }

    NorvoApplication* start()
    {
        createApplication();
        // Cleared and hooked only after createApplication. Start-up messages are therefore not in
        // g_messages, only those of the test body.
        g_messages.clear();
        qInstallMessageHandler(catchMessage);
        return application();
    }

    AppTest::TestHome home_;
    QString systemDir_;
};

TEST_F(ApplicationTest, StoredLanguageNumberSelectsItsTranslation)
{
    writeSettings(userDir(), QStringLiteral("LangNo"), QStringLiteral("3"));
    NorvoApplication* app = start();
    // A stored number is taken as a language number: 3 gives "es", and the fixture's text turns
    // Spanish.
    EXPECT_EQ(app->currentLanguage(), QStringLiteral("es"));
    EXPECT_EQ(tr("Fixture", "Hello"), QStringLiteral("Hola"));
}

TEST_F(ApplicationTest, SwitchLanguageLoadsStoresAndAnnounces)
{
    NorvoApplication* app = start();
    Emitted<QString> changed(app, &NorvoApplication::languageChanged);
    struct Case {
        const char* requested;
        const char* code;
        const char* hello;
    } cases[] = {
        {"de", "de", "Hallo"}, {"sp", "es", "Hola"},  {"fr", "en", "Hello"}, // fr: not in lang.txt
        {"7", "jp", "Konnichiwa"}, {"xx", "en", "Hello"}, {"DE", "de", "Hallo"},
    };
    // Codes, the alias "sp" for es and the number "7" for jp are all accepted, and upper case "DE"
    // works too. "fr" (not listed) and "xx" fall back to en. Each switch emits the resulting code
    // exactly once and stores that code, not what was asked.
    for (const Case& c : cases) {
        changed.values.clear();
        app->switchLanguage(QString::fromLatin1(c.requested));
        EXPECT_EQ(app->currentLanguage(), QString::fromLatin1(c.code)) << c.requested;
        EXPECT_EQ(tr("Fixture", "Hello"), QString::fromUtf8(c.hello)) << c.requested;
        EXPECT_EQ(changed.values, QStringList{QString::fromLatin1(c.code)}) << c.requested;
        EXPECT_EQ(storedLanguage(), QString::fromLatin1(c.code));
    }
    // The last case left German, and a second context of the translations follows it as well.
    EXPECT_EQ(tr("Library", "Open"), QString::fromUtf8("Öffnen"));

    changed.values.clear();
    // German again after the "DE" case: no signal, because nothing changed.
    app->switchLanguage(QStringLiteral("de"));
    EXPECT_TRUE(changed.values.isEmpty()) << "the current language again changes nothing";
}

TEST_F(ApplicationTest, MissingTranslationsWarnExceptQtsOwnEnglish)
{
    NorvoApplication* app = start();
    app->switchLanguage(QStringLiteral("de"));
    g_messages.clear();
    app->switchLanguage(QStringLiteral("xx"));
    ASSERT_EQ(app->currentLanguage(), QStringLiteral("en"));
    // Falling back to English must not warn about Qt's own English file. It must warn exactly once
    // about the application's English translation file.
    EXPECT_TRUE(g_messages.filter(QStringLiteral("Error loading translation")).filter(QStringLiteral("qt_en")).isEmpty())
        << g_messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(g_messages.filter(QStringLiteral("Error loading translation")).filter(QStringLiteral("inkline_for_ae_en.qm")).size(), 1)
        << g_messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ApplicationTest, SystemLanguageUsedWhenNoneIsStored)
{
    ::setenv("LANG", "de_DE.UTF-8", 1);
    // No LangNo is stored, so the language comes from LANG, set just above.
    NorvoApplication* app = start();
    EXPECT_EQ(app->currentLanguage(), QStringLiteral("de"));
    EXPECT_EQ(tr("Fixture", "Hello"), QStringLiteral("Hallo"));
}

TEST_F(ApplicationTest, ForcedLanguageWinsOverStoredAndLaterChoices)
{
    // ForceLang in the system scope, in upper case, beats the stored "de". It also beats the later
    // switch to "jp" below.
    writeSettings(systemDir_, QStringLiteral("ForceLang"), QStringLiteral("ES"));
    writeSettings(userDir(), QStringLiteral("LangNo"), QStringLiteral("de"));
    NorvoApplication* app = start();
    EXPECT_EQ(app->currentLanguage(), QStringLiteral("es"));
    app->switchLanguage(QStringLiteral("jp"));
    EXPECT_EQ(app->currentLanguage(), QStringLiteral("es"));
    EXPECT_EQ(tr("Fixture", "Hello"), QStringLiteral("Hola"));
}

TEST_F(ApplicationTest, SettingsGroupWritesBelowItsName)
{
    NorvoApplication* app = start();
    auto group = app->settingsGroup(QStringLiteral("Style"));
    group.setValue(QStringLiteral("UIScale"), 1.5);
    EXPECT_EQ(group.value(QStringLiteral("UIScale"), 0.0).toDouble(), 1.5);
    // Destroying the application flushes the group to the file, where the value sits under
    // "Style/".
    destroyApplication(); // writes the settings to storage
    QSettings s(userDir() + QStringLiteral("/NORVO/Linecast.conf"), QSettings::IniFormat);
    EXPECT_EQ(s.value(QStringLiteral("Style/UIScale")).toDouble(), 1.5);
}

TEST_F(ApplicationTest, StartUpInstallsTheLibraryStyleAtTheStoredScale)
{
    writeSettings(userDir(), QStringLiteral("UIScale"), QStringLiteral("0.75"));
    NorvoApplication* app = start();
    // The installed style must be the library's own class, at the UIScale stored as 0.75.
    auto* style = qobject_cast<Style::NorvoStyle*>(QApplication::style());
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->objectName(), QStringLiteral("NorvoStyle"));
    EXPECT_EQ(style->scale(), 0.75);
    EXPECT_EQ(app->styleScale(), 0.75);
    EXPECT_EQ(QApplication::font().pixelSize(), 9);

    // A later scale reaches the application object through the same link.
    int changes = 0;
    QObject::connect(app, &NorvoApplication::styleChanged, app, [&changes] { ++changes; });
    // The scale is changed through the style, not through the application. The application still
    // learns the new value and emits styleChanged once.
    Style::setStyleScaled(style, 0.5);
    EXPECT_EQ(app->styleScale(), 0.5);
    EXPECT_EQ(changes, 1);
}

TEST_F(ApplicationTest, WindowIconTakesSquareIconsNamedAfterTheProduct)
{
    start();
    QList<QSize> sizes = QApplication::windowIcon().availableSizes();
    // Sorted by width so the comparison does not depend on the order availableSizes returns.
    std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    EXPECT_EQ(sizes, (QList<QSize>{QSize(16, 16), QSize(32, 32)}));
}

TEST_F(ApplicationTest, StyleScaleAnnouncesOnlyChanges)
{
    NorvoApplication* app = start();
    Emitted<double> scaled(app, &NorvoApplication::styleScaleChanged);
    // 1.0 equals the current scale here, so no signal is expected. Only the change to 1.25 is
    // announced.
    app->setStyleScale(1.0);
    EXPECT_TRUE(scaled.values.isEmpty());
    app->setStyleScale(1.25);
    EXPECT_EQ(scaled.values, QList<double>{1.25});
    EXPECT_EQ(app->styleScale(), 1.25);
}

TEST_F(ApplicationTest, AlertFromAnotherThreadNeverWaitsAndShowsOnTheMainThread)
{
    start();
    std::thread reporter([] { Platform::showAlert("VRPC Error", "pump failed"); });
    // The reporting thread ends without the box being shown or closed. Showing it is left to the
    // GUI thread's event loop.
    reporter.join(); // returns although nobody closes a box
    QMessageBox* shown = nullptr;
    // Processes events for up to 100 rounds until a visible message box appears among the
    // top-level widgets.
    for (int i = 0; i < 100 && !shown; ++i) {
        QCoreApplication::processEvents();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                shown = box;
    }
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("VRPC Error"));
    EXPECT_EQ(shown->text(), QStringLiteral("pump failed"));
}

TEST_F(ApplicationTest, CallFromAnotherThreadRunsOnTheGuiThread)
{
    NorvoApplication* app = start();
    std::atomic<bool> done{false};
    QThread* ranOn = nullptr;
    std::thread worker([&] {
        // Called from a plain std::thread. The loop below runs the GUI thread's events, which is
        // where the queued call can execute.
        app->do_in_gui_thread([&] { ranOn = QThread::currentThread(); });
        done = true;
    });
    // Up to about 2000 rounds of 1 ms each, ending early once the worker has returned from
    // do_in_gui_thread.
    for (int i = 0; i < 2000 && !done; ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.join();
    // The callable ran on the thread the application object lives on, not on the worker.
    EXPECT_EQ(ranOn, app->thread());
}

} // namespace
} // namespace Norvo
