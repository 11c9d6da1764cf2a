// The sample game's pictures: every texture the built-in texts name, drawn as an outlined
// vertical gradient with a label (its role, or its name) written on it with the game's own
// font, so that a player sees what each one stands for.
#pragma once

#include <string>
#include <vector>

#include "GameDataFolder.h"

// Draws each named picture into sources->pictures from the source's lines
// "<picture> = <top RRGGBB> <bottom RRGGBB> [<label>]": a key ending in "*" names every
// picture its start names (the longest start wins, a whole name beats any), a label "-" asks
// for none, no label gives the picture's own name, and "|" breaks a label into lines; a line
// "<picture> = clear" gives a picture with nothing in it, which lets what lies under it show.
// Labels are written with the first page of sources->font (one is baked here when it has none).
// Throws SourceError ("<file>:<line>: <reason>") on a mistake.
void DrawPictures(const std::string& path, const std::vector<std::string>& names, GameDataSources* sources);

// The label a picture gets when its line gives none: the file name without its folders, its
// extension and its size part ("textures.Desktop/toolbar.1024x45.png" gives "toolbar").
std::string PictureLabel(const std::string& name);
