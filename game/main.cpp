// bonkaroo: the game's entry point. The app loop arrives with the engine core.
#include <cstdio>
int main() {
    std::puts("bonkaroo");
    return 0;
}
