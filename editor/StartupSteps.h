#pragma once

class Game;

// What WinMain does up to the first frame on the screen, for measuring start-up: the Game, the
// string table, Game::Start, one pass of the main loop and the Plan Window's paint. Null when
// start-up failed. Needs no header that names the display, so the toolkit's application header
// may stand beside it.
Game* MakeStartedGame();
void DeleteGame(Game* game);
