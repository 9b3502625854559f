# The records of the payment journal FILE that the plugin takes up when it
# starts, one line each: the payment's id ("-" while its request had no
# answer) and its sum in hundredths. The only place that knows the file's
# form: a header line, then one line per record ("payment " and a JSON
# object) or remembered id ("id " and the id); a last line without its end
# was torn and is not read, nor is anything after a header of another form.
# A pipe planted in place of the file cannot hold the script up.
journal_records() {
    { timeout 5 head -c 262144 -- "$1" 2>/dev/null; echo; } | awk '
        NR > 1 { whole(previous) }
        { previous = $0 }
        function whole(line,    id, sum) {
            if (!started) {
                if (line != "clickpass-journal 1") exit
                started = 1
                return
            }
            if (line !~ /^payment \{/) return
            if (!match(line, /[{,]"id":"[0-9]*"/)) return
            id = substr(line, RSTART + 7, RLENGTH - 8)
            if (length(id) > 1 && substr(id, 1, 1) == "0") return
            if (!match(line, /[{,]"sum":-?[0-9]+[,}]/)) return
            sum = substr(line, RSTART + 7, RLENGTH - 8)
            print (id == "" ? "-" : id), sum
        }'
}
