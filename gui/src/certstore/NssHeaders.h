#pragma once
// NSS's headers name a structure member "slots", which Qt defines as a keyword macro.
#pragma push_macro("slots")
#undef slots
#include <cert.h>
#include <nss.h>
#include <pk11pub.h>
#include <certdb.h>
#include <secmod.h>
#pragma pop_macro("slots")
