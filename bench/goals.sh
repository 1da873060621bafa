# bench/goals.sh: sourced by bench/run and the scripts it runs, so that every
# goal is recorded, printed and counted the same way. $results names the file
# of result lines: "RESULT|ID name|value|unit|limit|met or missed|baseline".

# goal ID NAME VALUE UNIT LIMIT [BASELINE]: records one goal, met when VALUE
# is a number not above LIMIT. BASELINE says what VALUE was held against in
# the same run ("cp 0.41 s"). Add ID to expected_goals in bench/run, so that
# a run that brings no figure for it counts it as missed.
goal() {
  local met
  met=$(awk -v v="$3" -v g="$5" 'BEGIN { print (v ~ /^[0-9.]+$/ && v + 0 <= g + 0) ? "met" : "missed" }')
  echo "RESULT|$1 $2|$3|$4|$5|$met|${6:-}" >>"$results"
}

# goal_ratio ID NAME VALUE BASE UNIT-OF-BOTH LIMIT: the goal VALUE / BASE,
# with the baseline printed beside it.
goal_ratio() {
  goal "$1" "$2" "$(awk -v a="$3" -v b="$4" 'BEGIN { printf "%.3f", (b > 0) ? a / b : 1e9 }')" x "$6" \
    "$3 $5 against $4 $5"
}
