// A C++ program that does nothing, compiled and linked as the report
// programs are (the same flags, the C library and the C++ runtime linked in
// the same way):
// bench/whole_process.py sets the start-up of korva's smallest run beside it.
int main() { return 0; }
