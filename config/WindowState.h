// The main window's place, size and column split, remembered between runs
// when Quillo.ini sets no GEOMETRY: one line in GEOMETRY's own form
// ("x,y,width,height,column") in the file "geometry" of the user's state
// folder. Read as outside input and corrected like a GEOMETRY line; written
// through a temporary file renamed into place. Needs no window.
#ifndef QUILLO_WINDOW_STATE_H
#define QUILLO_WINDOW_STATE_H

#include "ConfigParser.h"

#include <array>
#include <cstdint>
#include <string>

// The first window without GEOMETRY: wide and tall enough for a screen of
// rows and a headword column that holds most words.
constexpr std::array<int32_t, 5> kDefaultGeometry = {0, 0, 480, 420, 160};

// The state folder: $XDG_STATE_HOME/quillo, else ~/.local/state/quillo (a
// relative XDG_STATE_HOME is ignored); empty when neither can be found.
std::string WindowStateFolder(const std::string &xdgStateHome, const std::string &home);

// WindowStateFolder of the environment, with "/geometry"; empty without one.
std::string WindowStatePath();

// The five numbers of the state file path, or false when it is missing, no
// regular file, larger than a few KiB, or not one line of five integers.
bool ReadWindowState(const std::string &path, std::array<int32_t, 5> *numbers);

// Writes g to path, making its folder (mode 0700) as needed, through a
// temporary file in the same folder. False when anything fails; nothing is
// left behind then.
bool WriteWindowState(const std::string &path, const Geometry &g);

#endif
