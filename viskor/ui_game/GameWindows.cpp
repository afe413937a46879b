#include "viskor/ui_game/GameWindows.h"

#include "viskor/client/CVokaris.h"

GameWindows::GameWindows(CVokaris& game) : m_game(&game) {}

GameWindows::~GameWindows() = default;
