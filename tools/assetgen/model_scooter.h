// The scooter and its rider: wheels.obj, kasten.obj (the body) and man.obj.
#pragma once

#include <string>

bool writeScooterModels(const std::string& dir);
