// The check of the proxy address field. The address is a dotted IPv4 address (each part 0 to 255,
// without leading zeros), a host name (dot-separated labels of letters, digits and hyphens that
// begin with a letter and do not end with a hyphen), or an IPv6 address in any of its shortened
// forms, with an optional zone after "%". The port is checked by the controller, which knows the
// ports a request can use.
.pragma library

var octet = "(?:25[0-5]|2[0-4][0-9]|1[0-9]{2}|[1-9]?[0-9])"
var ipv4 = "(?:" + octet + "\\.){3}" + octet
var label = "[A-Za-z](?:[A-Za-z0-9-]*[A-Za-z0-9])?"
var hostName = label + "(?:\\." + label + ")*"
var h16 = "[0-9A-Fa-f]{1,4}"
var ls32 = "(?:" + h16 + ":" + h16 + "|" + ipv4 + ")"
var ipv6 = "(?:"
        + "(?:" + h16 + ":){6}" + ls32
        + "|::(?:" + h16 + ":){5}" + ls32
        + "|(?:" + h16 + ")?::(?:" + h16 + ":){4}" + ls32
        + "|(?:(?:" + h16 + ":){0,1}" + h16 + ")?::(?:" + h16 + ":){3}" + ls32
        + "|(?:(?:" + h16 + ":){0,2}" + h16 + ")?::(?:" + h16 + ":){2}" + ls32
        + "|(?:(?:" + h16 + ":){0,3}" + h16 + ")?::" + h16 + ":" + ls32
        + "|(?:(?:" + h16 + ":){0,4}" + h16 + ")?::" + ls32
        + "|(?:(?:" + h16 + ":){0,5}" + h16 + ")?::" + h16
        + "|(?:(?:" + h16 + ":){0,6}" + h16 + ")?::"
        + ")(?:%[0-9A-Za-z._~-]+)?"

var hostPattern = new RegExp("^(?:" + ipv4 + "|" + hostName + "|" + ipv6 + ")$")
