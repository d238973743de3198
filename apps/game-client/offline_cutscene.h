#pragma once
// game-client --offline --sample cutscene: the sample cutscene "cutscene/plot_1" played by the
// plot player over two baked models with no peers: clip starts and ends, the states the models
// play, the look-at turns at each clip start, the dialogue and fog switches, the sound events
// posted, and the near-end and end notices.

// `package` is the built-in package. 0 ok, 1 when the cutscene does not load or does not end.
int RunOfflineCutscene(const char* package, bool stepped);
