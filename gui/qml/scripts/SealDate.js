// The date line of both signature seal previews: the local time and, after a blank, its offset from
// UTC as a sign and four digits, hours then minutes ("+0100"), "+" at UTC and east of it, "-" west
// of it. The seal that the signing draws on the page shows the same time and offset written as in a
// PDF date, with no blank and with apostrophes ("2021.02.03 14:05:09+01'00'").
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
