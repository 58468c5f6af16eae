#include "app/shell/zov_application.h"

#include "app/command_line.h"
#include "app/interface/open_files.h"
#include "app/shell/sched_notify.h"
#include "app/shell/shell_main.h"
#include "app/shell/zovapplication.h"
#include "app/startup/startup.h"
#include "app/object/zov_config.h"
#include "app/object/zov_object.h"
#include "app/stdout_rows.h"
#include "app/toolkit/toolkit.h"
#include "core/sched/timing/sched_triggers.h"
#include "zov/atom.h"
#include "zov/dispatch.h"
#include "zov/jwind.h"
#include "zov/nametab.h"
#include "zov/kernel.h"
#include "zov/loader.h"
#include "zov/logging.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>


namespace {

constexpr int kRuntimeFlags = ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME;
// The program's own flags, given to the shell.
int g_targetflags = kRuntimeFlags;

std::string g_commandline;

// Shift, Alt and Super held, read from the X server's key map.
long safemode_keys()
{
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return 0;
    char keys[32] = {};
    XQueryKeymap(d, keys);
    auto held = [&](KeySym a, KeySym b) {
        for (KeySym sym : {a, b}) {
            const KeyCode code = XKeysymToKeycode(d, sym);
            if (code && (keys[code / 8] & (1 << (code % 8))))
                return true;
        }
        return false;
    };
    const bool all = held(XK_Shift_L, XK_Shift_R) && held(XK_Alt_L, XK_Alt_R) && held(XK_Super_L, XK_Super_R);
    XCloseDisplay(d);
    return all ? 1 : 0;
}

bool toolkit_pass()
{
    auto *mm = juce::MessageManager::getInstanceWithoutCreating();
    if (!mm || !mm->runDispatchLoopUntil(10))
        return false;
    juce::Timer::callPendingTimersSynchronously();
    return true;
}

void toolkit_quit()
{
    juce::JUCEApplicationBase::quit();
}

// The program's own report of a file that did not load, as headless.
bool not_loaded(const juce::String &arg)
{
    error("zov: can't load %s", arg.toRawUTF8());
    return false;
}

bool open_file(const juce::String &arg)
{
    std::string name = arg.toStdString();
    // Relative to the working folder, as the headless form reads them.
    if (!name.empty() && name[0] != '/') {
        char cwd[MAX_PATH_CHARS];
        if (getcwd(cwd, sizeof cwd))
            name = std::string(cwd) + "/" + name;
    }
    short path = 0;
    char leaf[MAX_PATH_CHARS] = "";
    if (path_frompathname(name.c_str(), &path, leaf) != 0 || !leaf[0]) {
        zovlogger_log(nullptr, ZOVLOG_LEVEL_ERROR, "Zov: unable to open %s", arg.toRawUTF8());
        return not_loaded(arg);
    }
    // A text file opens in a text window and gives no document.
    t_object *opened = nullptr;
    if (!dropload_document(leaf, path, &opened))
        return not_loaded(arg);
    // Shown in a window; freed at quit unless a window's close frees it first.
    if (opened && ispatcher(opened))
        zovapplication_keeppatcher(opened);
    return true;
}

void follow_deeplink(const juce::String &arg)
{
    const juce::URL url(arg);
    const juce::String sub = juce::URL::removeEscapeChars(url.getSubPath());
    if (sub.isEmpty()) {
        object_warn(nullptr, "couldn't handle URL \"%s\", missing argument", arg.toRawUTF8());
        return;
    }
    const juce::String segment = sub.upToFirstOccurrenceOf("/", false, false);
    auto *zov = static_cast<t_object *>(gensym("zov")->s_thing);
    if (!zov)
        return;
    t_atom av[2];
    atom_setsym(av, gensym(url.getDomain().toRawUTF8()));
    atom_setsym(av + 1, gensym(segment.toRawUTF8()));
    object_method_typed(zov, gensym("deeplink"), 2, av, nullptr);
}

bool is_launcher_serial(const juce::String &arg)
{
    long a = 0;
    long b = 0;
    return std::sscanf(arg.toRawUTF8(), "-psn_%ld_%ld", &a, &b) == 2;
}

} // namespace

ZovApplication::ZovApplication() = default;

ZovApplication::~ZovApplication()
{
    displaysListener.reset();
}

const juce::String ZovApplication::getApplicationName()
{
    return juce::String(path_getappname());
}

const juce::String ZovApplication::getApplicationVersion()
{
    return "6.0";
}

bool ZovApplication::moreThanOneInstanceAllowed()
{
    earlyInitialise();
    return true;
}

int ZovApplication::getZovTargetFlags()
{
    return g_targetflags;
}

void ZovApplication::earlyInitialise()
{
    serverMode = getCommandLineParameterArray().contains("--sms");
    // No accessory state on Linux: the helper server is only its flags.
    zov_early_startup(serverMode ? kRuntimeFlags | ZOV_TARGET_SERVER : getZovTargetFlags());
    juce::Desktop::getInstance();
}

void ZovApplication::initialise(const juce::String &)
{
    const juce::StringArray params = getCommandLineParameterArray();
    juce::Desktop::getInstance().addFocusChangeListener(this);
    displaysListener = std::make_unique<ZovDisplaysChangeListener>();
    displays_addChangeListener(displaysListener.get());
    ZovDisplaysChangeListener::updateDisplayInfo();
    g_commandline = params.joinIntoString(" ").toStdString();
    g_zovapp_commandline = g_commandline.c_str();
    startupRan = true;
    if (zov_startup() != 0) {
        quit();
        return;
    }
    zovapplication_init();
    for (sched_service s : {sched_service::queue, sched_service::sysqueue, sched_service::poll})
        handlers.push_back(std::make_unique<MainThreadEventHandler>(sched_triggers_handler(s)));
    const CommandLineFiles files = processCommandLine(params);
    // As headless: a file that did not load makes the status 1, and when
    // none of the files named loaded there is nothing left to run.
    if (files.loaded < files.named)
        setApplicationReturnValue(1);
    startupComplete();
    if (files.named > 0 && files.loaded == 0)
        quit();
}

ZovApplication::CommandLineFiles ZovApplication::processCommandLine(const juce::StringArray &args)
{
    CommandLineFiles files;
    for (const juce::String &raw : args) {
        const juce::String arg = raw.trim().unquoted();
        if (arg.startsWith("orvzov://")) {
            follow_deeplink(arg);
            break;
        }
        if (arg == "--zfd") {
            g_zov_dovastartup = 1;
            break;
        }
        if (is_launcher_serial(arg) || (arg.length() >= 3 && arg.startsWith("--")))
            continue;
        ++files.named;
        files.loaded += open_file(arg) ? 1 : 0;
    }
    return files;
}

void ZovApplication::anotherInstanceStarted(const juce::String &commandLine)
{
    juce::StringArray tokens;
    tokens.addTokens(commandLine, " \t\r\n", "\"");
    processCommandLine(tokens);
}

void ZovApplication::systemRequestedQuit()
{
    // An open menu holds the windows under it, which then refuse to close;
    // one under the pointer would stay open and the quit be lost.
    juce::PopupMenu::dismissAllActiveMenus();
    if (auto *zov = static_cast<t_object *>(gensym("zov")->s_thing))
        object_method(zov, gensym("quit"));
}

void ZovApplication::shutdown()
{
    juce::Desktop::getInstance().removeFocusChangeListener(this);
    handlers.clear();
    displaysListener.reset();
    // The command line's patchers: their freebang objects still post.
    zovapplication_freepatchers();
    if (startupRan)
        zov_shutdown();
}

void ZovApplication::globalFocusChanged(juce::Component *)
{
    if (juce::Process::isForegroundProcess()) {
        if (!inBackground)
            return;
        inBackground = false;
        jwind_notifyprocessactive(1);
        sched_notifyappresumed();
    } else {
        if (inBackground)
            return;
        inBackground = true;
        hideAllTemporaryWindows();
        sched_notifyappsuspended();
        jwind_notifyprocessactive(0);
    }
}

void ZovApplication::hideAllTemporaryWindows()
{
    auto &desktop = juce::Desktop::getInstance();
    std::vector<juce::Component::SafePointer<juce::Component>> all;
    for (int i = desktop.getNumComponents(); --i >= 0;)
        all.emplace_back(desktop.getComponent(i));
    for (auto &c : all)
        if (c != nullptr)
            if (auto *peer = c->getPeer(); peer && (peer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary))
                c->setVisible(false);
}

juce::Component *ZovApplication::findAcceptableComponentAt(juce::Point<int> screenPoint,
                                                           const std::function<bool(juce::Component *)> &accept)
{
    auto &desktop = juce::Desktop::getInstance();
    juce::Component *window = nullptr;
    for (int i = desktop.getNumComponents(); --i >= 0;) {
        juce::Component *c = desktop.getComponent(i);
        if (c->isVisible() && c->getScreenBounds().contains(screenPoint)) {
            window = c;
            break;
        }
    }
    if (!window)
        return nullptr;
    // Down the children under the point, top-most first; a refused one
    // gives way to the next one below.
    std::function<juce::Component *(juce::Component *)> deepest = [&](juce::Component *parent) -> juce::Component * {
        for (int i = parent->getNumChildComponents(); --i >= 0;) {
            juce::Component *child = parent->getChildComponent(i);
            if (!child->isVisible() || !child->getScreenBounds().contains(screenPoint))
                continue;
            if (juce::Component *found = deepest(child))
                return found;
        }
        return accept(parent) ? parent : nullptr;
    };
    return deepest(window);
}

juce::File ZovApplication::getJuceFileFromZovPath(short path, const char *name)
{
    char native[MAX_PATH_CHARS] = "";
    char conformed[MAX_PATH_CHARS] = "";
    if (path_topathname(path, name, native) != 0 ||
        path_nameconform(native, conformed, pathstyle_slash, pathform_absolute) != 0)
        return {};
    return juce::File(juce::String::fromUTF8(conformed));
}

juce::JUCEApplicationBase *juce_CreateApplication()
{
    return new ZovApplication();
}

int zov_shell_main(int argc, char **argv, int targetflags)
{
    // The line is read as headless first: a bad option ends the program
    // before the toolkit starts, and the program's own words (--log and
    // its level) are not the application's to open.
    const command_line line = command_line_parse(argc, argv);
    if (!line.error.empty()) {
        command_line_usage(line.error);
        return 2;
    }
    std::vector<char *> words;
    for (int i = 0; i < argc; ++i)
        if (std::find(line.own.begin(), line.own.end(), i) == line.own.end())
            words.push_back(argv[i]);
    words.push_back(nullptr);

    g_targetflags = targetflags;
    sigset_t quitsignals;
    sigemptyset(&quitsignals);
    sigaddset(&quitsignals, SIGINT);
    sigaddset(&quitsignals, SIGTERM);
    // Blocked in every thread: the toolkit's own handlers never fire, and
    // the watcher asks the application on the message thread.
    pthread_sigmask(SIG_BLOCK, &quitsignals, nullptr);
    std::atomic<bool> done{false};
    std::thread watcher([&] {
        int sig = 0;
        while (sigwait(&quitsignals, &sig) == 0 && !done.load()) {
            // A message posted before the toolkit's message manager exists
            // would be dropped: wait for it (it comes first in the toolkit's main).
            while (!done.load() && !juce::MessageManager::getInstanceWithoutCreating())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            juce::MessageManager::callAsync([] {
                if (auto *app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        }
    });

    stdout_rows_install();
    startup_set_hooks({patcherview_initjuce, patcherview_uninitjuce, safemode_keys, ad_load_sonra});
    zovapplication_setloop({toolkit_pass, toolkit_quit});
    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    const int rc = juce::JUCEApplicationBase::main(static_cast<int>(words.size()) - 1,
                                                   const_cast<const char **>(words.data()));

    done.store(true);
    pthread_kill(watcher.native_handle(), SIGTERM);
    watcher.join();
    return rc;
}
