#pragma once
// Included last by every source of the game program: the OS is reached through
// platform/ only, and scripts see the engine's own random generator.
#pragma GCC poison fopen exit getenv rand srand time system
