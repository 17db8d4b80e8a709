// One-key answers from the keyboard.
//
// When standard input is a terminal, a question that waits for one key must
// not wait for Enter: the terminal is switched to non-canonical input without
// echo for the time of one read and put back as it was afterwards. It is put
// back on every way out of the read, including a signal that ends or stops the
// program while the key is awaited (the program then ends or stops as the
// signal asks, with the terminal restored; it is made raw again on SIGCONT).
#pragma once

// True when standard input is a terminal.
bool stdin_is_terminal();

// Waits for one key on the terminal of standard input and returns its byte
// (0..255) without echoing it; the caller echoes what it accepts. Returns -1
// when the terminal reports the end of input (end of file, or the key Ctrl-D,
// which a raw terminal delivers as byte 4) or a read error. Keys already typed
// ahead are delivered first, nothing typed is discarded. Must only be called
// when stdin_is_terminal() is true.
int read_terminal_key();
