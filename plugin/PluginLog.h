// The plug-in's log lines: the SDK's logger, group "jurn_plugin". The client credential, the access
// token and the challenge signature are never written.
#ifndef JURN_PLUGIN_PLUGINLOG_H
#define JURN_PLUGIN_PLUGINLOG_H

#include "eidlib.h"

#define PLUGIN_LOG(level, ...) ::Velna::QUARN_LOG(::Velna::QUARN_LOG_LEVEL_##level, "jurn_plugin", __VA_ARGS__)

#endif
