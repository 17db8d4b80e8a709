// One-key answers from the keyboard.
//
// When standard input is a terminal, a question that waits for one key must
// not wait for Enter: the terminal is switched to non-canonical input without
// echo for the whole question (prompt, rejected keys, answer) and put back as
// it was afterwards. Holding it across the question matters: a key typed while
// the terminal were canonical between two reads would be echoed by the
// terminal and then again by the program. It is put back on every way out,
// including a signal that ends or stops the program while raw (the program
// then ends or stops as the signal asks, with the terminal restored; it is
// made raw again on SIGCONT).
#pragma once

namespace ionoplan {

// stdin_is_terminal
// Returns: true when standard input is a terminal.
bool stdin_is_terminal();

// Raw mode (non-canonical, no echo, one byte at a time) for the lifetime of
// the object, with the signal handlers that restore the terminal. Does
// nothing when standard input is not a terminal, or when another instance is
// already alive (the outer one restores). Keys typed ahead are kept.
class TerminalKeyMode {
public:
    TerminalKeyMode();
    ~TerminalKeyMode();
    TerminalKeyMode(const TerminalKeyMode&) = delete;
    TerminalKeyMode& operator=(const TerminalKeyMode&) = delete;

private:
    bool active_ = false;
};

// read_terminal_key
// Returns: the byte (0..255) of one key on the terminal of standard input,
// not echoed (the caller echoes what it accepts); -1 when the terminal
// reports the end of input (end of file, or the key Ctrl-D, which a raw
// terminal delivers as byte 4) or a read error.
// Notes: keys already typed ahead are delivered first, nothing typed is
// discarded. Only for stdin_is_terminal(). Holds raw mode for the read
// unless a TerminalKeyMode already does.
int read_terminal_key();

}  // namespace ionoplan
