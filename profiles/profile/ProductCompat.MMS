; Product IDs that take firmware made for another product ID, beside the
; image's own. PLACEHOLDER VALUES: the numbers below stand in for the maker's
; model numbers and must be replaced by them before this table is relied on.
;
;   IMAGE=INVERTER ...   product IDs decimal or 0x..., a range FIRST-LAST
;                        (both included), items apart by blanks or commas
;
; A missing or broken file is reported when an image is loaded; an image is
; then taken only by inverters of its own product ID.

[Serial]
; on an RS-485 line or a power-line gateway
100101=100102
100102=100101
100201=100202
100202=100201
100301=100302
100401=100402
100501=100502
100601=100602
100701=100702
100801=100802 100803
100901=100902 100903 100904 100905
200000=200100-200199 200300-200399

[Network]
; over the inverter's access point or the bridge; a range counts only for
; images of processor 8 and up
100101=100102
200000=200100-200199 200300-200399
