#pragma once
// game-client --offline --sample effects: the sample effects played through the effect player in
// a world of its own, with no peers; each effect's state changes are printed as they happen.

// `content` holds the sample's config tables (effect and bindpos), `package` the built-in
// package with the effect bundles. 0 ok, 1 when an effect did not go as the sample expects.
int RunOfflineEffects(const char* content, const char* package, bool stepped);
