# SPDX-License-Identifier: GPL-3.0-or-later
# Tidies go-md2man's roff into what mandoc -Tlint and man(1) take without a
# remark: inline code in bold (go-md2man writes the unknown font \fC after
# \fB), minus signs for the dashes of code and options (a plain "-" prints as
# a hyphen, which cannot be pasted into a shell), no paragraph macro right
# after a section heading, hyphenation off after .TH (which turns it back on),
# code blocks indented by 4 more columns, not by a whole indent,
# and text lines of at most 72 characters, so that also those with a few
# multibyte letters stay within 80 bytes (roff joins them again when it fills).
#   awk -f man-tidy.awk page.1 > tidy.1

# The dashes inside bold spans (inline code and options); a span may go on
# over the next lines (incode).
function code_minus(line,    out, at, piece) {
    out = ""
    while (line != "") {
        if (incode) {
            at = index(line, "\\fR")
            if (at == 0) {
                gsub(/-/, "\\-", line)
                return out line
            }
            piece = substr(line, 1, at + 2)
            gsub(/-/, "\\-", piece)
            out = out piece
            line = substr(line, at + 3)
            incode = 0
        } else {
            at = index(line, "\\fB")
            if (at == 0)
                return out line
            out = out substr(line, 1, at + 2)
            line = substr(line, at + 3)
            incode = 1
        }
    }
    return out
}

# Breaks a text line at spaces into lines of at most 72 characters; a piece that
# would begin with "." or "'" (a request) keeps the word before it.
function wrap(line,    n, words, i, current, word) {
    if (length(line) <= 72) {
        print line
        return
    }
    n = split(line, words, " ")
    current = ""
    for (i = 1; i <= n; i++) {
        word = words[i]
        if (current == "")
            current = word
        else if (length(current) + 1 + length(word) <= 72 || word ~ /^[.']/)
            current = current " " word
        else {
            print current
            current = word
        }
    }
    if (current != "")
        print current
}

BEGIN { nofill = 0; after_heading = 0; hyphenation_off = 0; incode = 0 }

/^\.nh$/ { hyphenation_off = 1; next }

{
    gsub(/\\fB\\fC/, "\\fB")
    gsub(/\\fC/, "\\fB")
}

/^\.TH / {
    print
    if (hyphenation_off)
        print ".nh"
    next
}

/^\.SH/ { after_heading = 1; print; next }
/^\.PP$/ && after_heading { next }
/^$/ && after_heading { next }
{ after_heading = 0 }

# A code block is ".RS", an empty line, ".nf".
/^\.RS$/ { held_rs = 1; next }
held_rs && /^$/ { next }
held_rs { print (/^\.nf/ ? ".RS 4" : ".RS"); held_rs = 0 }

/^\.nf/ { nofill = 1 }
/^\.fi/ { nofill = 0 }

nofill && !/^\./ { gsub(/-/, "\\-"); print; next }
/^\./ { print; next }
{ wrap(code_minus($0)) }
