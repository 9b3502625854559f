# The records of the payment journal FILE that the plugin takes up when it
# starts, one line each: the payment's id ("-" while its request had no
# answer) and its sum in hundredths. The only place that knows the file's
# form: a header line, then one line per record ("payment " and a JSON
# object) or remembered id ("id " and the id); a last line without its end
# was torn and is not read, nor is anything after a header of another form.
# A pipe planted in place of the file cannot hold the script up.
journal_records() {
    { timeout 5 head -c 262144 -- "$1" 2>/dev/null; echo; } | awk '
        # Each line is judged when the next one is read: the last, after
        # the final line end, is the torn one or empty.
        { line = previous; previous = $0 }
        NR == 1 { next }
        NR == 2 && line != "clickpass-journal 1" { exit }
        line !~ /^payment [{]/ { next }
        !match(line, /[{,]"id":"[0-9]*"/) { next }
        {
            id = substr(line, RSTART + 7, RLENGTH - 8)
            if (length(id) > 1 && substr(id, 1, 1) == "0") next
            if (!match(line, /[{,]"sum":-?[0-9]+/)) next
            sum = substr(line, RSTART + 7, RLENGTH - 7)
            after = substr(line, RSTART + RLENGTH, 1)
            if (after == "." || after == "e" || after == "E") next
            print (id == "" ? "-" : id), sum
        }'
}
