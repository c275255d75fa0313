/*
 * The three Booleans that ConfigGroup reads from config_share.plist, with their key texts.
 */
#pragma once

enum class ConfigGroupKey {
    TerminateGranted = 0,
    isEnabledAppsStatistics = 1,
    isEnabledUrlStatistics = 2,
};

const char* keyText(ConfigGroupKey key);
