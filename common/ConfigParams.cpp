// The parameter table: section, key and built-in default of every setting.
#include "common/Config.h"

namespace Velna {

// Builds constant triples, one kind for texts and one for numbers; no store is read here. The
// section becomes part of a registry path in ConfigRead::SectionKey and the key names the value
// below it. The kind decides the stored type, because ConfigRead refuses a number where a text is
// wanted and the reverse. Text defaults may open with a folder marker, which ConfigRead::Expand
// replaces. Section and key are therefore the storage format: renaming either one leaves values
// already stored unread.
#define STR_PARAM(name, section, key, def) const CConfig::Param_Str CConfig::name = {section, key, def}
#define NUM_PARAM(name, section, key, def) const CConfig::Param_Num CConfig::name = {section, key, def}

// Deployment values: the hosts of the certificate activation service, of the identity agency's
// attribute-service gateway and of the update site, and the gateway's tenant.
#define ACTIVATION_HOST L"activation.eid.torlanda.example"
// A bare host name: its port and path are settings of their own, hoxan_port and hoxan_endpoint.
#define HOXAN_HOST L"gateway.hoxan.torlanda.example"
// Must stay a macro around a wide literal, because the endpoint below is formed by joining
// adjacent literals, which a variable cannot take part in.
#define HOXAN_TENANT L"eid.torlanda.example"
// Carries its scheme, unlike the hosts above, since whole URLs are built from it. It has no final
// slash because the paths appended below start with one.
#define UPDATE_SITE L"https://www.eid.torlanda.example"

// The port is a text here, so a store must hold it as one: 443 stored as a number is logged and
// refused.
STR_PARAM(VELNA_CONFIG_PARAM_GENERAL_ACTIVATION_PORT, L"general", L"activation_port", L"443");
STR_PARAM(VELNA_CONFIG_PARAM_GENERAL_ACTIVATION_SERVER, L"general", L"activation_server", ACTIVATION_HOST);
NUM_PARAM(VELNA_CONFIG_PARAM_GENERAL_BUILDNBR, L"general", L"build_number", 0);
// Both name the same stored value; only their defaults differ.
STR_PARAM(VELNA_CONFIG_PARAM_GENERAL_CACHEDIR, L"general", L"cache_dirname", L"$home/.velnacache");
// "$home" is the application-data folder, not the home folder: with HOME=/home/u and XDG_DATA_HOME
// unset, this expands to /home/u/.local/share/.jurn-ng.
STR_PARAM(VELNA_CONFIG_PARAM_GENERAL_QUARN_CACHEDIR, L"general", L"cache_dirname", L"$home/.jurn-ng");
NUM_PARAM(VELNA_CONFIG_PARAM_GENERAL_CARDCONNDELAY, L"general", L"card_connect_delay", 0);
NUM_PARAM(VELNA_CONFIG_PARAM_GENERAL_CARDTXDELAY, L"general", L"card_transmit_delay", 3);
STR_PARAM(VELNA_CONFIG_PARAM_GENERAL_CERTS_DIR, L"general", L"certs_dir", L"$home/eidstore/certs");
STR_PARAM(VELNA_CONFIG_PARAM_GENERAL_CERTS_DIR_TEST, L"general", L"certs_dir_test", L"$home/eidstore/certs_test");
// "default" is a marker that the identity service plug-in recognises, not a credential.
STR_PARAM(VELNA_CONFIG_PARAM_GENERAL_HOXAN_BASIC_AUTH, L"general", L"hoxan_basic_auth", L"default");
STR_PARAM(VELNA_CONFIG_PARAM_GENERAL_HOXAN_ENDPOINT, L"general", L"hoxan_endpoint",
          L"/t/" HOXAN_TENANT L"/middleware/1.0.0/_postm_service");
STR_PARAM(VELNA_CONFIG_PARAM_GENERAL_HOXAN_PORT, L"general", L"hoxan_port", L"8239");
STR_PARAM(VELNA_CONFIG_PARAM_GENERAL_HOXAN_SERVER, L"general", L"hoxan_server", HOXAN_HOST);
// Seconds that one request to the identity services may wait for their answers.
NUM_PARAM(VELNA_CONFIG_PARAM_GENERAL_SERVICE_TIMEOUT, L"general", L"service_timeout", 30);
// Expanding "$install" reads this setting from the stores alone, so this default does not take
// part: with no usable stored value, "$install" raises an error.
STR_PARAM(VELNA_CONFIG_PARAM_GENERAL_INSTALLDIR, L"general", L"install_dirname", L"$home");
STR_PARAM(VELNA_CONFIG_PARAM_GENERAL_LANGUAGE, L"general", L"language", L"pt");
// On/off settings are numbers, as there is no boolean kind. A stored text such as "true" is
// refused, not converted.
NUM_PARAM(VELNA_CONFIG_PARAM_GENERAL_PINPAD_ENABLED, L"general", L"use_pinpad", 1);

STR_PARAM(VELNA_CONFIG_PARAM_LOGGING_DIRNAME, L"logging", L"log_dirname", L"$home");
NUM_PARAM(VELNA_CONFIG_PARAM_LOGGING_FILENUMBER, L"logging", L"log_filenumber", 20);
NUM_PARAM(VELNA_CONFIG_PARAM_LOGGING_FILESIZE, L"logging", L"log_filesize", 1048576);
NUM_PARAM(VELNA_CONFIG_PARAM_LOGGING_GROUP, L"logging", L"log_group_in_new_file", 0);
// The level is a word, although tLevel counts in numbers: storing the number 2 instead of "error"
// is refused as the wrong type.
STR_PARAM(VELNA_CONFIG_PARAM_LOGGING_LEVEL, L"logging", L"log_level", L"error");
STR_PARAM(VELNA_CONFIG_PARAM_LOGGING_PREFIX, L"logging", L"log_prefix", L".JURN");

// "$common" adds a "/jurn" folder that "$home" does not: with a base of /home/u/.local/share this
// becomes /home/u/.local/share/jurn/crl.
STR_PARAM(VELNA_CONFIG_PARAM_CRL_CACHEDIR, L"crl", L"crl_cachedir", L"$common/crl");
STR_PARAM(VELNA_CONFIG_PARAM_CRL_CACHEFILE, L"crl", L"crl_cachefile", L".cache.cdc");
NUM_PARAM(VELNA_CONFIG_PARAM_CRL_TIMEOUT, L"crl", L"crl_download_timeout", 300);
STR_PARAM(VELNA_CONFIG_PARAM_CRL_LOCKFILE, L"crl", L"crl_lockfile", L".crllock.flg");
NUM_PARAM(VELNA_CONFIG_PARAM_CRL_SERVDOWNLOADNR, L"crl", L"crl_service_download_nr", 3);

NUM_PARAM(VELNA_CONFIG_PARAM_CERTVALID_ALLOWTESTC, L"certificatevalidation", L"cert_allow_testcard", 0);
NUM_PARAM(VELNA_CONFIG_PARAM_CERTVALID_CRL, L"certificatevalidation", L"cert_validation_crl", 0);
NUM_PARAM(VELNA_CONFIG_PARAM_CERTVALID_OCSP, L"certificatevalidation", L"cert_validation_ocsp", 0);

NUM_PARAM(VELNA_CONFIG_PARAM_CERTCACHE_LINENUMB, L"certificatecache", L"cert_cache_linenumb", 25);
NUM_PARAM(VELNA_CONFIG_PARAM_CERTCACHE_VALIDITY, L"certificatecache", L"cert_cache_validity", 30);
NUM_PARAM(VELNA_CONFIG_PARAM_CERTCACHE_WAITDELAY, L"certificatecache", L"cert_cache_waitdelay", 30);
// This default lies inside the default folder of VELNA_CONFIG_PARAM_GENERAL_QUARN_CACHEDIR but
// spells it out again, so changing that one does not move this file.
STR_PARAM(VELNA_CONFIG_PARAM_CERTCACHE_CACHEFILE, L"certificatecache", L"cert_cachefile", L"$home/.jurn-ng/.cache.csc");

NUM_PARAM(VELNA_CONFIG_PARAM_PROXY_CONNECT_TIMEOUT, L"proxy", L"connect_timeout", 5);
STR_PARAM(VELNA_CONFIG_PARAM_PROXY_HOST, L"proxy", L"proxy_host", L"");
STR_PARAM(VELNA_CONFIG_PARAM_PROXY_PACFILE, L"proxy", L"proxy_pacfile", L"");
STR_PARAM(VELNA_CONFIG_PARAM_PROXY_PWD, L"proxy", L"proxy_password", L"");
// A number, unlike activation_port and hoxan_port, so the stored type differs between the port
// settings.
NUM_PARAM(VELNA_CONFIG_PARAM_PROXY_PORT, L"proxy", L"proxy_port", 0);
STR_PARAM(VELNA_CONFIG_PARAM_PROXY_USERNAME, L"proxy", L"proxy_username", L"");
NUM_PARAM(VELNA_CONFIG_PARAM_PROXY_USE_SYSTEM, L"proxy", L"use_system_proxy", 0);

NUM_PARAM(VELNA_CONFIG_PARAM_GUITOOL_AUTOCARDREAD, L"configuretool", L"automatic_cardreading", 1);
// A store can express -1 too: the 32-bit value 0xFFFFFFFF is sign-extended by ConfigRead::Number
// and reads back as -1.
NUM_PARAM(VELNA_CONFIG_PARAM_GUITOOL_CARDREADNUMB, L"configuretool", L"cardreader", -1);
STR_PARAM(VELNA_CONFIG_PARAM_GUITOOL_FILESAVE, L"configuretool", L"default_save_path", L"");
// The key is looked up by exactly this spelling, letter case aside, so changing a letter would
// orphan stored values.
NUM_PARAM(VELNA_CONFIG_PARAM_GUITOOL_GRAPHICSACCEL, L"configuretool", L"graphics_accelaration", 1);
NUM_PARAM(VELNA_CONFIG_PARAM_GUITOOL_SHOWSTARTUPHELP, L"configuretool", L"not_show_startup_help", 0);
NUM_PARAM(VELNA_CONFIG_PARAM_GUITOOL_REGCERTIF, L"configuretool", L"registrate_certificate", 1);
NUM_PARAM(VELNA_CONFIG_PARAM_GUITOOL_REMOVECERTIF, L"configuretool", L"remove_certificate", 0);
NUM_PARAM(VELNA_CONFIG_PARAM_GUITOOL_SHOWANIMATIONS, L"configuretool", L"show_animations", 0);
NUM_PARAM(VELNA_CONFIG_PARAM_GUITOOL_SHOWNOTIFICATION, L"configuretool", L"show_notification", 1);
NUM_PARAM(VELNA_CONFIG_PARAM_GUITOOL_SHOWPIC, L"configuretool", L"show_picture", 0);
NUM_PARAM(VELNA_CONFIG_PARAM_GUITOOL_SHOWTBAR, L"configuretool", L"show_toolbar", 1);
NUM_PARAM(VELNA_CONFIG_PARAM_GUITOOL_STARTUPDATE, L"configuretool", L"start_autoupdate", 1);
NUM_PARAM(VELNA_CONFIG_PARAM_GUITOOL_STARTMINI, L"configuretool", L"start_minimized", 0);
NUM_PARAM(VELNA_CONFIG_PARAM_GUITOOL_STARTWIN, L"configuretool", L"start_with_windows", 0);
NUM_PARAM(VELNA_CONFIG_PARAM_GUITOOL_USECUSTOMSIGN, L"configuretool", L"use_custom_sign", 0);
NUM_PARAM(VELNA_CONFIG_PARAM_GUITOOL_VIRTUALKBD, L"configuretool", L"use_virtual_keypad", 0);

NUM_PARAM(VELNA_CONFIG_PARAM_XSIGN_ONLINE, L"xsign", L"online", 1);
NUM_PARAM(VELNA_CONFIG_PARAM_XSIGN_TIMEOUT, L"xsign", L"timeout", 30);
STR_PARAM(VELNA_CONFIG_PARAM_XSIGN_TSAURL, L"xsign", L"tsa_url", L"");
STR_PARAM(VELNA_CONFIG_PARAM_XSIGN_WORKINGDIR, L"xsign", L"working_dir", L"");

STR_PARAM(VELNA_CONFIG_PARAM_AUTOUPDATES_URL, L"autoupdates", L"serverurl", UPDATE_SITE L"/documents/");
STR_PARAM(VELNA_CONFIG_PARAM_AUTOUPDATES_VERIFY_URL, L"autoupdates", L"serververifyurl",
          UPDATE_SITE L"/documents/10179/11461/");

}  // namespace Velna
