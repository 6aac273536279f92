/*
 * Sets up the Qt application: per-user settings, three translators, the language and the window
 * icon. The language comes from a system-scope forced language or the bundled list, then from the
 * stored "LangNo" or the system locale. The constructor installs the translators before the first
 * load, so switchLanguage and loadTranslations only reload them in place. Worker threads reach the
 * GUI thread through do_in_gui_thread, which passes one call at a time through a shared slot.
 * FileOpen events go to a receiver, or are kept in m_pendingFiles when none is set.
 */
#include "application.h"

#include "app/shell/language.h"
#include "kernel/product.h"
#include "kernel/logger.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QThread>

#include <mutex>

namespace {

using Norvo::lcKernel;

std::mutex& translationBaseMutex()
{
    // Being a function-local static, the mutex exists before its first user, even one running
    // during static initialization.
    static std::mutex m;
    return m;
}

// Kept like the start-up code's fixed 128-character buffer: longer names are cut.
char g_translationBase[128] = {};

// Calls handed to the GUI thread, one at a time (g_guiCallMutex). The slot
// is guarded by its own mutex, which both threads take around it, so that
// what the call wrote is seen by the waiting caller afterwards.
std::mutex g_guiCallMutex;
std::mutex g_guiSlotMutex;
// Holds the one pending call. The caller writes it and the GUI thread empties it, both under
// g_guiSlotMutex.
std::function<void()> g_guiCall;

const QString kTranslations = QStringLiteral(":/translate/Translations/");

} // namespace

NorvoApplication::NorvoApplication(int& argc, char** argv)
    : QApplication(argc, argv),
      m_userSettings(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                 Norvo::organizationName(), Norvo::productName())),
      m_settings(std::make_unique<Norvo::TSettings<QSettings>>(m_userSettings.get()))
{
    qCDebug(lcKernel, "NorvoApplication ctor\n");
    qCDebug(lcKernel, "NorvoApplication ctor: init logger\n");
    Norvo::Logger::init();
    qCDebug(lcKernel, "NorvoApplication ctor: logger done\n");

    // The program's resources are compiled into it and registered when it loads.
    qCDebug(lcKernel, "NorvoApplication ctor: init qrc\n");
    qCDebug(lcKernel, "NorvoApplication ctor: qrc done\n");

    qCDebug(lcKernel, "NorvoApplication ctor: init translations\n");
    // Installed while still empty; every later load goes into a translator that is already
    // installed.
    installTranslator(&m_qtTranslator);
    installTranslator(&m_libTranslator);
    installTranslator(&m_appTranslator);
    qCDebug(lcKernel, "NorvoApplication ctor: translations done\n");

    qCDebug(lcKernel, "NorvoApplication ctor: set lang\n");
    {
        QSettings system(QSettings::NativeFormat, QSettings::SystemScope, Norvo::organizationName(),
                         Norvo::productName());
        // A lower-cased system-scope "ForceLang" becomes the whole language list and is also
        // passed to resolveLanguage.
        m_forcedLang = system.value(QStringLiteral("ForceLang")).toString().toLower();
    }
    if (!m_forcedLang.isEmpty()) {
        m_langList = m_forcedLang;
    } else {
        QFile list(kTranslations + QStringLiteral("lang.txt"));
        if (list.open(QIODevice::ReadOnly)) {
            // An unreadable or empty lang.txt leaves m_langList unchanged.
            const QString text = QString::fromLatin1(list.readAll());
            if (!text.isEmpty())
                m_langList = text;
        }
    }
    QString lang = m_settings->value(QStringLiteral("LangNo"), QString()).toString();
    if (lang.isEmpty())
        lang = QString::fromLatin1(systemUiLanguage());
    switchLanguage(lang.toLower());
    qCDebug(lcKernel, "NorvoApplication ctor: lang done\n");

    setOrganizationName(Norvo::organizationName());
    setOrganizationDomain(QStringLiteral("norvo.com"));
    setApplicationName(Norvo::productName());
    setQuitOnLastWindowClosed(false);

    setWindowIconFromResources();
    qCDebug(lcKernel, "NorvoApplication ctor: icon done\n");

    for (int i = 0; argv && i < argc; ++i)
        m_args << QString::fromUtf8(argv[i]);
    qCDebug(lcKernel, "NorvoApplication ctor: params done\n");
    qCDebug(lcKernel, "NorvoApplication ctor: done\n");
}

NorvoApplication::~NorvoApplication()
{
    qCDebug(lcKernel, "NorvoApplication dtor.0\n");
    removeTranslator(&m_appTranslator);
    removeTranslator(&m_libTranslator);
    removeTranslator(&m_qtTranslator);
    m_settings->sync();
    qCDebug(lcKernel, "NorvoApplication dtor.+\n");
}

Norvo::SettingsGroupRW NorvoApplication::settingsGroup(const QString& name)
{
    return Norvo::SettingsGroupRW(m_settings.get(), Norvo::joinSettingsGroup(m_baseGroup, name));
}

const char* NorvoApplication::systemUiLanguage()
{
    // The buffer is thread_local, so each thread has its own and the pointer stays valid on that
    // thread. Missing letters fall back by position: an empty name gives "en", and a one-letter
    // "x" gives "xn".
    static thread_local char code[3];
    const QByteArray two = Norvo::languageOfLocaleName(Norvo::preferredLocaleName()).toLatin1();
    code[0] = two.size() > 0 ? two[0] : 'e';
    code[1] = two.size() > 1 ? two[1] : 'n';
    code[2] = '\0';
    return code;
}

void NorvoApplication::setTranslationBaseName(const char* name)
{
    std::lock_guard<std::mutex> lock(translationBaseMutex());
    // qstrncpy keeps at most 127 characters and terminates the copy. A null name is stored as
    // empty, which translationBaseName treats as unset.
    qstrncpy(g_translationBase, name ? name : "", sizeof g_translationBase);
}

QString NorvoApplication::translationBaseName()
{
    {
        std::lock_guard<std::mutex> lock(translationBaseMutex());
        if (g_translationBase[0])
            return QString::fromUtf8(g_translationBase);
    }
    // Fallback base: the product name lower-cased with spaces turned into underscores, so "Foo
    // Bar" gives "foo_bar".
    return Norvo::productName().toLower().replace(QLatin1Char(' '), QLatin1Char('_'));
}

void NorvoApplication::switchLanguage(QString code)
{
    // The comparison happens before resolving, so a code that resolves to the current language
    // still reloads, stores and emits.
    if (code == m_currentLang)
        return;
    code = Norvo::resolveLanguage(code, m_forcedLang, m_langList);
    loadTranslations(code);
    // The resolved code is stored, and that is what the next start reads back.
    m_settings->setValue(QStringLiteral("LangNo"), code);
    m_currentLang = code;
    emit languageChanged(code);
}

void NorvoApplication::loadTranslations(const QString& code)
{
    QString path = kTranslations + QStringLiteral("qt_") + code + QStringLiteral(".qm");
    bool loaded = m_qtTranslator.load(path);
    // Qt's own translations are tried first from the resources, then from the Qt installation's
    // translations folder.
    if (!loaded) {
        path = QDir(QLibraryInfo::location(QLibraryInfo::TranslationsPath))
                   .filePath(QStringLiteral("qt_") + code + QStringLiteral(".qm"));
        loaded = m_qtTranslator.load(path);
    }
    // A missing Qt file for English raises no warning.
    if (!loaded && code != QLatin1String("en"))
        qCWarning(lcKernel) << "Error loading translation: " << path;
    else
        qCDebug(lcKernel) << "Loaded translation: " << path;

    // The library file is "norvolib_<code>.qm". The application file uses translationBaseName(),
    // so base "abc" with code "de" gives "abc_de.qm".
    const QString files[2] = {kTranslations + QStringLiteral("norvolib_") + code + QStringLiteral(".qm"),
                              kTranslations + translationBaseName() + QLatin1Char('_') + code +
                                  QStringLiteral(".qm")};
    QTranslator* translators[2] = {&m_libTranslator, &m_appTranslator};
    for (int i = 0; i < 2; ++i) {
        if (translators[i]->load(files[i]))
            qCDebug(lcKernel) << "Loaded translation: " << files[i];
        else
            qCWarning(lcKernel) << "Error loading translation: " << files[i];
    }
}

void NorvoApplication::setWindowIconFromResources()
{
    // Icon files match when the text before their first underscore equals the product name without
    // spaces, ignoring case.
    const QString stem = Norvo::productName().remove(QLatin1Char(' '));
    QDirIterator it(QStringLiteral(":/appicon/Resources"), {QStringLiteral("*_*x*.png")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString file = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        const int underscore = file.indexOf(QLatin1Char('_'));
        if (file.left(underscore).compare(stem, Qt::CaseInsensitive) != 0)
            continue;
        // For "Stem_32x32.png" (14 characters, underscore at 4), this is mid(5, 14 - 4 - 1 - 4 =
        // 5), which gives "32x32".
        const QString size = file.mid(underscore + 1, file.size() - underscore - 1 - 4); // drop ".png"
        const QStringList wh = size.split(QLatin1Char('x'));
        if (wh.size() != 2)
            continue;
        bool okW = false, okH = false;
        const int w = wh[0].toInt(&okW);
        const int h = wh[1].toInt(&okH);
        // Only square, numeric sizes are added; "a_16x32.png" or "a_big.png" is skipped.
        if (okW && okH && w == h)
            m_icon.addFile(path, QSize(w, h));
    }
    setWindowIcon(m_icon);
}

void NorvoApplication::setStyleScale(double scale)
{
    if (scale == m_styleScale)
        return;
    m_styleScale = scale;
    emit styleScaleChanged(scale);
}

void NorvoApplication::quit()
{
    // Emitted before QApplication::quit(), so directly connected slots run before the quit
    // request.
    emit quitting();
    QApplication::quit();
}

void NorvoApplication::show_dialog(QString title, QString msg, QMessageBox::StandardButtons buttons,
                                   QMessageBox::Icon ico, int* pRes)
{
    if (QThread::currentThread() != thread()) {
        // Off the GUI thread, the dialog runs there while this thread blocks in do_in_gui_thread
        // until the dialog closes. pRes is therefore written before this call returns.
        do_in_gui_thread([=] { show_dialog(title, msg, buttons, ico, pRes); });
        return;
    }
    // A parentless box run modally by its own event loop; exec() returns the value of the button
    // pressed.
    QMessageBox box(ico, title, msg, buttons, nullptr,
                    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    const int result = box.exec();
    if (pRes)
        *pRes = result;
}

void NorvoApplication::show_dialog(QString title, QString msg, QMessageBox::StandardButtons buttons,
                                   QMessageBox::Icon ico)
{
    show_dialog(title, msg, buttons, ico, nullptr);
}

void NorvoApplication::show_dialog(QString title, QString msg, QMessageBox::StandardButtons buttons)
{
    show_dialog(title, msg, buttons, QMessageBox::NoIcon, nullptr);
}

void NorvoApplication::show_dialog(QString title, QString msg)
{
    show_dialog(title, msg, QMessageBox::Ok, QMessageBox::NoIcon, nullptr);
}

void NorvoApplication::do_in_gui_thread(std::function<void()> fn)
{
    if (!fn)
        return;
    if (QThread::currentThread() == thread()) {
        // On the GUI thread the call runs directly, because a blocking queued call to the thread's
        // own object would deadlock.
        fn();
        return;
    }
    // Held across the whole hand-off, so a second caller cannot overwrite the slot before the
    // first call has been taken and run.
    std::lock_guard<std::mutex> lock(g_guiCallMutex);
    {
        std::lock_guard<std::mutex> slot(g_guiSlotMutex);
        g_guiCall = std::move(fn);
    }
    // Blocks until do_in_gui_thread_internal has returned on the GUI thread.
    QMetaObject::invokeMethod(this, "do_in_gui_thread_internal", Qt::BlockingQueuedConnection);
    std::lock_guard<std::mutex> slot(g_guiSlotMutex);
    g_guiCall = nullptr; // still there only when the call never ran
}

void NorvoApplication::do_in_gui_thread_internal()
{
    std::function<void()> fn;
    {
        std::lock_guard<std::mutex> slot(g_guiSlotMutex);
        // Swapped out under the lock, so the slot mutex is not held while the call runs.
        fn.swap(g_guiCall);
    }
    if (fn)
        fn();
    // The function and what it captured are destroyed on the GUI thread, before the caller
    // resumes.
    fn = nullptr;
    // Publishes what the call wrote to the caller, which takes the slot's
    // mutex once it is woken.
    std::lock_guard<std::mutex> slot(g_guiSlotMutex);
}

bool NorvoApplication::event(QEvent* ev)
{
    if (ev->type() == QEvent::FileOpen) {
        const QString file = static_cast<QFileOpenEvent*>(ev)->file();
        if (QFileInfo::exists(file)) {
            if (m_fileOpenReceiver) {
                QCoreApplication::postEvent(m_fileOpenReceiver, new QFileOpenEvent(file));
                return true;
            }
            // With no receiver set, the file is kept in m_pendingFiles and the event still counts
            // as handled.
            m_pendingFiles << file;
            return true;
        }
    }
    return QApplication::event(ev);
}
