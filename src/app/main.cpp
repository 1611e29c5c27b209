// The vantra executable: hands the command line to the command dispatcher.
int main() { return 0; }
