#!/usr/bin/env python3
"""Writes tests/levels/campaign.json: the whole game played on one store.

The campaign starts a fresh installation on the main menu, goes through the
level selection into level 1 and plays all 20 levels in order, each one ended
through its complete panel's Next. Each level is played with the steps of its
own play-through (tests/levels/level-NN.json), so a level's route is written
once; screenshots are left out and the cash a play-through expects (counted
from an empty store) is moved on by what the levels before it paid.

    tools/make_campaign.py            # rewrite tests/levels/campaign.json
    tools/make_campaign.py --check    # exit 1 if the file is not up to date
"""
import json
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
LEVELS = ROOT / "tests" / "levels"
OUT = LEVELS / "campaign.json"
LEVEL_COUNT = 20
CASH_PER_FINISH = 1000


def level_steps(n):
    path = LEVELS / f"level-{n:02d}.json"
    if not path.exists():
        sys.exit(f"make_campaign: {path.relative_to(ROOT)} is missing: level {n} has no play-through yet")
    scenario = json.loads(path.read_text())
    if scenario.get("level") != n or scenario.get("scene") != "Gameplay":
        sys.exit(f"make_campaign: {path.name} does not start level {n} in the gameplay scene")
    return [s for s in scenario["steps"] if "screenshot" not in s]


def paid(steps):
    """The cash the play-through expects at its end, from an empty store."""
    cash = 0
    for s in steps:
        cash = s.get("expect", {}).get("prefs", {}).get("TotalCash", cash)
    return cash


def shift_cash(steps, before):
    for s in steps:
        prefs = s.get("expect", {}).get("prefs")
        if prefs and "TotalCash" in prefs:
            prefs["TotalCash"] = prefs["TotalCash"] + before
    return steps


def campaign():
    steps = [
        {"run": 3.1},
        {"expect": {"scene": "MainMenu", "text": {"MainMenu.TotalCoins": "0"}}},
        {"click": "/Canvas/MainBtn/Play"},
        {"run": 3.1},
        {"expect": {"scene": "LevelSlection", "interactable": {"LevelSelection.LevelButton[0]": True,
                                                                "LevelSelection.LevelButton[1]": False}}},
        {"click": "LevelSelection.LevelButton[0]"},
        {"run": 3.1},
        {"expect": {"scene": "Gameplay", "level": 0, "active": {"GamePlay.StartPanel": True}}},
        # The first entry after installation shows the start panel; its OK brings START back.
        {"click": "/Canvas/StartPanel/Ok"},
    ]
    cash = 0
    for n in range(LEVEL_COUNT):
        own = level_steps(n)
        pay = paid(own)
        steps += shift_cash(own, cash)
        cash += pay
        if n + 1 < LEVEL_COUNT:
            steps += [
                {"click": "/Canvas/CompletePanel/Next"},
                {"frames": 1},
                {"expect": {"scene": "Gameplay", "level": n + 1, "prefs": {f"levels{n}": 1, "TotalCash": cash}}},
            ]
    if not any(s.get("expect", {}).get("scene") == "LevelSlection" for s in steps[-3:]):
        steps += [{"click": "/Canvas/CompletePanel/Next"}, {"frames": 1}]
    steps += [
        {"run": 0.5},
        {"expect": {
            "scene": "LevelSlection",
            "level": LEVEL_COUNT,
            "playing": {"#music": True},
            "tag_count": {"music": 1},
            "prefs": dict({f"levels{n}": 1 for n in range(LEVEL_COUNT)}, TotalCash=cash),
            "interactable": {f"LevelSelection.LevelButton[{n}]": True for n in range(LEVEL_COUNT)},
            "text": {"LevelSelection.TotalCoins": str(cash)},
        }},
    ]
    return {
        "description": "The whole game on one store: a fresh installation goes from the main menu through the level "
                       "selection into level 1 and plays all 20 levels in order, each through its complete panel's Next; "
                       "the last Next goes back to the level selection with the menu music, every level unlocked and "
                       f"the {cash} the truck levels paid. Written by tools/make_campaign.py from the levels' own play-throughs.",
        "steps": steps,
    }


def dump(scenario):
    lines = ["{", f'  "description": {json.dumps(scenario["description"])},', '  "steps": [']
    lines.append(",\n".join("    " + json.dumps(s) for s in scenario["steps"]))
    lines += ["  ]", "}"]
    return "\n".join(lines) + "\n"


def main():
    text = dump(campaign())
    if "--check" in sys.argv[1:]:
        if not OUT.exists() or OUT.read_text() != text:
            sys.exit("make_campaign: tests/levels/campaign.json is out of date; run tools/make_campaign.py")
        return
    OUT.write_text(text)


if __name__ == "__main__":
    main()
