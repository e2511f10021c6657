// The date line of the signature seal's previews, as the signing writes the date on the page: the
// local time followed by its offset from UTC, a sign and four digits, hours then minutes, "+" at
// UTC and east of it, "-" west of it.
.pragma library

function utcOffset(date) {
    var minutes = -date.getTimezoneOffset()
    var sign = minutes >= 0 ? "+" : "-"
    minutes = Math.abs(minutes)
    var hours = Math.floor(minutes / 60)
    var rest = minutes % 60
    return sign + (hours < 10 ? "0" : "") + hours + (rest < 10 ? "0" : "") + rest
}

// The date and time (formatted by the caller, in the format of its preview) and the offset.
function dateAndOffset(formatted, date) {
    return formatted + " " + utcOffset(date)
}
