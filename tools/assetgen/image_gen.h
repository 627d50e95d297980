// The painters of the game's pictures, one per theme; each writes its files into the textures folder `dir`
// (ending in a path separator).
#pragma once

#include <string>

#include "image_buffer.h"

void paintSky(const std::string& dir);        // duo-space.jpg
void paintFloors(const std::string& dir);     // floor_*.jpg and their *_n.jpg
void paintSigns(const std::string& dir);      // numbers.jpg, lap2.jpg, new-record.jpg
void paintEffects(const std::string& dir);    // explosion.png, sun2.png
void paintVehicle(const std::string& dir);    // tire.jpg, metal.jpg
void paintProps(const std::string& dir);      // crate, vent, rust, explosive barrel, hatch
void paintObstacles(const std::string& dir);  // babylonstation_JPG.jpg, ghoul_map_jpg.jpg
void paintIcons(const std::string& dir);      // the desktop icon, <size>.png at each size
