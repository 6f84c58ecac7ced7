#pragma once
// SFXCategory: the audio service's sound categories, by the name the gameplay code uses.
#include "audio/SFXCategory.h"

using SFXCategory = ZDAudio::SFXCategory;
