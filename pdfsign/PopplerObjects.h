// poppler's object model. Object.h must come before Array.h, Dict.h and Stream.h, which include it
// back: it pulls them in at the points where it needs them.
#pragma once

// clang-format off
#include <Object.h>
#include <Array.h>
#include <Dict.h>
#include <Stream.h>
// clang-format on
