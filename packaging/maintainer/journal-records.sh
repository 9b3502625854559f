# The records of the payment journal FILE that the plugin takes up when it
# starts, one line each, oldest first: the payment's id ("-" while its
# request had no answer) and its sum in hundredths. The only place that
# knows the file's form. After the header "clickpass-journal 2", one line per
# step, a keyword and a JSON object: "payment" begins record "n" (with its
# "id" when the file was written anew), "id" gives record "n" its id, "end"
# takes it out; other lines hold no record. Under the earlier header
# "clickpass-journal 1" every "payment" line is a record with its "id". A
# last line without its end was torn and is not read, nor is anything after
# a header of another form. A pipe planted in place of the file cannot hold
# the script up.
journal_records() {
    { timeout 5 head -c 524288 -- "$1" 2>/dev/null; echo; } | awk '
        # Each line is judged when the next one is read: the last, after
        # the final line end, is the torn one or empty.
        { line = previous; previous = $0 }
        NR == 1 { next }
        NR == 2 {
            form = line
            if (form != "clickpass-journal 1" && form != "clickpass-journal 2")
                exit
            next
        }
        # The members read: "n" and "sum" whole numbers, "id" digits without
        # a leading zero (or empty); has_* tells whether the line holds one.
        {
            has_n = match(line, /[{,]"n":-?[0-9]+/) > 0
            n = substr(line, RSTART + 5, RLENGTH - 5)
            after = substr(line, RSTART + RLENGTH, 1)
            if (after == "." || after == "e" || after == "E")
                has_n = 0
            has_sum = match(line, /[{,]"sum":-?[0-9]+/) > 0
            sum = substr(line, RSTART + 7, RLENGTH - 7)
            after = substr(line, RSTART + RLENGTH, 1)
            if (after == "." || after == "e" || after == "E")
                has_sum = 0
            has_id = match(line, /[{,]"id":"[0-9]*"/) > 0
            id = has_id ? substr(line, RSTART + 7, RLENGTH - 8) : ""
            if (length(id) > 1 && substr(id, 1, 1) == "0")
                has_id = -1
        }
        form == "clickpass-journal 1" {
            if (line !~ /^payment [{]/ || has_id != 1 || !has_sum)
                next
            count++
            ids[count] = id
            sums[count] = sum
            held[count] = 1
            next
        }
        line ~ /^payment [{]/ {
            if (!has_n || !has_sum || has_id < 0 || (n in known))
                next
            known[n] = ++count
            ids[count] = id
            sums[count] = sum
            held[count] = 1
            next
        }
        line ~ /^id [{]/ {
            if (has_n && (n in known) && has_id == 1 && id != "")
                ids[known[n]] = id
            next
        }
        line ~ /^end [{]/ {
            if (has_n && (n in known))
                delete held[known[n]]
        }
        END {
            for (i = 1; i <= count; i++) {
                if (i in held)
                    print (ids[i] == "" ? "-" : ids[i]), sums[i]
            }
        }'
}
