// The program of a link-alone check (cmake/LinkAlone.cmake): it calls nothing, the library's
// whole archive is linked in beside it.
int main() { return 0; }
