#include "platform/terminal.h"

#include <cerrno>
#include <csignal>
#include <termios.h>
#include <unistd.h>

namespace {

// The terminal settings in force before the key read, kept where a signal
// handler can reach them.
struct termios saved_settings;
struct termios raw_settings;
volatile std::sig_atomic_t raw_active = 0;

// The signals that end or stop a program from the keyboard or from outside.
constexpr int HANDLED_SIGNALS[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP};
constexpr int HANDLED_COUNT = sizeof HANDLED_SIGNALS / sizeof HANDLED_SIGNALS[0];
struct sigaction previous_actions[HANDLED_COUNT];
bool installed[HANDLED_COUNT];

constexpr unsigned char END_OF_TRANSMISSION = 4;  // Ctrl-D

void on_signal(int signal_number);

void install_handler(int index) {
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: the read returns and is retried by hand
    sigaction(HANDLED_SIGNALS[index], &action, nullptr);
}

// Only async-signal-safe calls here: tcsetattr, sigaction, sigprocmask, raise.
void on_signal(int signal_number) {
    int saved_errno = errno;
    if (raw_active) tcsetattr(STDIN_FILENO, TCSANOW, &saved_settings);
    int index = 0;
    while (index < HANDLED_COUNT && HANDLED_SIGNALS[index] != signal_number) ++index;
    // Let the signal do what it would have done without us.
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    sigaction(signal_number, &default_action, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal_number);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(signal_number);
    // Only a stop signal comes back here, once the program is continued.
    if (index < HANDLED_COUNT) install_handler(index);
    if (raw_active) tcsetattr(STDIN_FILENO, TCSANOW, &raw_settings);
    errno = saved_errno;
}

void restore_handlers() {
    for (int i = 0; i < HANDLED_COUNT; ++i) {
        if (installed[i]) sigaction(HANDLED_SIGNALS[i], &previous_actions[i], nullptr);
        installed[i] = false;
    }
}

}  // namespace

bool stdin_is_terminal() { return isatty(STDIN_FILENO) == 1; }

TerminalKeyMode::TerminalKeyMode() {
    // An outer instance holds the terminal already and will restore it.
    if (raw_active) return;
    if (tcgetattr(STDIN_FILENO, &saved_settings) != 0) return;
    raw_settings = saved_settings;
    raw_settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw_settings.c_cc[VMIN] = 1;
    raw_settings.c_cc[VTIME] = 0;
    for (int i = 0; i < HANDLED_COUNT; ++i) {
        installed[i] = false;
        if (sigaction(HANDLED_SIGNALS[i], nullptr, &previous_actions[i]) != 0) continue;
        // A signal the caller ignores (nohup) stays ignored.
        if (previous_actions[i].sa_handler == SIG_IGN) continue;
        install_handler(i);
        installed[i] = true;
    }
    raw_active = 1;
    // TCSANOW keeps what was typed ahead.
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw_settings) != 0) {
        raw_active = 0;
        restore_handlers();
        return;
    }
    active_ = true;
}

TerminalKeyMode::~TerminalKeyMode() {
    if (!active_) return;
    while (tcsetattr(STDIN_FILENO, TCSANOW, &saved_settings) != 0 && errno == EINTR) {
    }
    raw_active = 0;
    restore_handlers();
}

int read_terminal_key() {
    TerminalKeyMode raw;
    unsigned char key = 0;
    for (;;) {
        ssize_t got = ::read(STDIN_FILENO, &key, 1);
        if (got == 1) return key == END_OF_TRANSMISSION ? -1 : key;
        if (got < 0 && errno == EINTR) continue;
        return -1;
    }
}
