#!/bin/bash
# The whole stop-at-every-step grid of card payments: every road against
# every simulated network terminal, each stopped at every durable step and
# failed by its share at every step (tests/tender/card_step_grid_test.cpp,
# which CI runs over one terminal a road).  Prints each cell's count of
# steps and the grid's size: the forked lanes run.
#   card_step_grid.sh <test_tender> [gtest filter]
tests=$1
filter=${2:-'*CardStepGrid*'}
[ -x "$tests" ] || { echo "usage: card_step_grid.sh <test_tender> [filter]"; exit 2; }
log=$(mktemp)
BRINDLE_STEP_GRID_WHOLE=1 "$tests" --gtest_filter="$filter" | tee "$log"
rc=${PIPESTATUS[0]}
line='^[A-Za-z]+_[A-Za-z]+_(Stop|ShareAway): [0-9]+ steps, [0-9]+ run'
cells=$(grep -cE "$line" "$log")
steps=$(grep -oE "$line" "$log" | awk '{s += $4} END {print s + 0}')
known=$(grep -c '^  expected failure:' "$log")
echo "card step grid: $cells cells, $steps lanes stopped or failed at a step, $known known faults, exit $rc"
rm -f "$log"
exit "$rc"
