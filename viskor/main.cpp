// viskord: the game program. The application layer starts here as it lands.
int main() { return 0; }
