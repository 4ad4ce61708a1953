# Adds to an administrator's settings file the keys that the package's sample has and it lacks.
#
#   awk -f settings-merge.awk SAMPLE SETTINGS            the merged text on standard output
#   awk -v list=1 -f settings-merge.awk SAMPLE SETTINGS  the added keys, "[Section] Key" each
#
# Every line of SETTINGS stays as it is, values and comments included; a missing key goes
# after the last key of its section, a missing section at the end, with the sample's value.
# Sections and keys compare without regard to case, as the programs read them; the added
# lines take the line ending of SETTINGS.
function trim(s) { sub(/^[ \t]+/, "", s); sub(/[ \t]+$/, "", s); return s }
function header(s) { return s ~ /^[ \t]*\[[^]]*\][ \t]*$/ }
function section_of(s) { sub(/^[ \t]*\[/, "", s); sub(/\][ \t]*$/, "", s); return tolower(trim(s)) }
function is_key(s) { return s !~ /^[ \t]*[;#]/ && index(s, "=") > 1 && trim(substr(s, 1, index(s, "=") - 1)) != "" }
function key_of(s) { return tolower(trim(substr(s, 1, index(s, "=") - 1))) }

{
    line = $0
    sub(/\r$/, "", line)
}

# The sample: its sections (the keys before the first header are section "") and keys in order.
FNR == NR && FNR == 1 { sec = ""; sample_has[""] = 1; sample_order[++sample_sections] = "" }
FNR == NR {
    if (header(line)) {
        sec = section_of(line)
        if (!(sec in sample_has)) {
            sample_has[sec] = 1
            sample_order[++sample_sections] = sec
            sample_name[sec] = trim(line)
        }
    } else if (is_key(line)) {
        k = key_of(line)
        if (!((sec, k) in sample_line)) {
            sample_line[sec, k] = line
            keys_of[sec] = keys_of[sec] SUBSEP k
        }
    }
    next
}

# The administrator's file: kept line by line; where each section's keys end (line 0: before
# the first line, for keys outside any section).
FNR == 1 { sec = ""; has_section[""] = 1; last_line[""] = 0; eol = ($0 ~ /\r$/) ? "\r" : "" }
{
    text[++lines] = $0
    if (header(line)) {
        sec = section_of(line)
        has_section[sec] = 1
        last_line[sec] = lines
    } else if (is_key(line)) {
        has_key[sec, key_of(line)] = 1
        last_line[sec] = lines
    }
}

END {
    for (i = 1; i <= sample_sections; i++) {
        sec = sample_order[i]
        n = split(substr(keys_of[sec], 2), ks, SUBSEP)
        for (j = 1; j <= n; j++) {
            if ((sec, ks[j]) in has_key)
                continue
            added = sample_line[sec, ks[j]]
            if (list)
                print sample_name[sec] (sec == "" ? "" : " ") trim(substr(added, 1, index(added, "=") - 1))
            if (sec in has_section)
                after[last_line[sec]] = after[last_line[sec]] added eol "\n"
            else
                tail[sec] = tail[sec] added eol "\n"
        }
    }
    if (list)
        exit
    printf "%s", after[0]
    for (i = 1; i <= lines; i++) {
        print text[i]
        printf "%s", after[i]
    }
    for (i = 1; i <= sample_sections; i++) {
        sec = sample_order[i]
        if (sec in tail)
            printf "%s", eol "\n" sample_name[sec] eol "\n" tail[sec]
    }
}
