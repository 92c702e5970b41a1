# The eight programs as a player meets them: menu name, icon, what the player does, and the keys.
# arcade_program(NAME TITLE ICON COMMENT DESCRIPTION LEAVE KEYS "key|what it does"...)

arcade_program(moonguard "Moon Guard" moonguard
  "Turn the moon around the earth to block the meteors"
  "Meteors fly in towards the earth from every side. Turn the moon around the earth so that it stands in their way: each meteor blocked scores a point and bursts in a ring, and meteors come faster as the score grows. The first meteor to reach the earth ends the game."
  "Escape quits at any time, on the title, in play and on the game-over screen."
  KEYS "Enter|starts the game from the title"
       "Left, Down|turn the moon one way"
       "Right, Up|turn the moon the other way"
       "Escape|quits")

arcade_program(moonguard_r "Moon Guard R" moonguard
  "Guard the earth with the moon from meteors; none come from the right"
  "The moon-guard game, with no meteors coming in from the right of the earth. Turn the moon around the earth so that it blocks each meteor; the first meteor to reach the earth ends the game."
  "Escape quits at any time, on the title, in play and on the game-over screen."
  KEYS "Enter|starts the game from the title"
       "Left, Down|turn the moon one way"
       "Right, Up|turn the moon the other way"
       "Escape|quits")

arcade_program(turret "Turret" turret
  "Turn the turret and shoot the enemies creeping in from all sides"
  "A turret stands in the middle of the screen and enemies creep in towards it from every side. Turn it and fire: each enemy shot scores a point, each enemy that reaches the turret costs a life. With no lives left the turret is gone and the program waits for you to leave."
  "Escape or the window's close button quits."
  KEYS "Left, 4 on the keypad|turn the turret one way"
       "Right, 6 on the keypad|turn the turret the other way"
       "Space|fires one shot per press"
       "Escape|quits")

arcade_program(turret_r "Turret R" turret
  "Turn the turret and shoot the enemies creeping in from all sides (second build)"
  "The same turret game as turret(6), built a second time under its own name. Turn the turret in the middle of the screen and shoot the enemies before they reach it."
  "Escape or the window's close button quits."
  KEYS "Left, 4 on the keypad|turn the turret one way"
       "Right, 6 on the keypad|turn the turret the other way"
       "Space|fires one shot per press"
       "Escape|quits")

arcade_program(skirmish_r "Skirmish R" skirmish
  "Move your disc around a walled arena and shoot the enemies that shoot back"
  "Move a disc around a walled arena and shoot the wandering enemies, which shoot back. Every enemy shot dead gives way to a new one. The score and your hit points stand at the top; the 100th hit you take ends the game, and the program with it."
  "Escape quits; the 100th hit taken also ends the program, with status 255."
  KEYS "W, A, S, D|move up, left, down and right"
       "left mouse button|fires towards the pointer"
       "Escape|quits")

arcade_program(skirmish "Skirmish" skirmish
  "Move your disc around an open arena and shoot the wandering enemies"
  "The arena game without walls, aiming line, texts or damage: move the disc around and shoot the wandering enemies; every shot is red."
  "Escape quits."
  KEYS "W, A, S, D|move up, left, down and right"
       "left mouse button|fires towards the pointer"
       "Escape|quits")

arcade_program(rockfield "Rock Field" rockfield
  "Steer a craft through a field of rocks that split when shot"
  "Steer a small craft through a field of coloured rocks. A rock that is shot splits in two smaller, faster ones. Everything leaves a trail. When a rock hits the craft a message shows for three seconds and a new field begins."
  "Escape quits."
  KEYS "Up|speeds the craft up"
       "Down|slows it down"
       "Left, Right|turn the craft"
       "Space|fires"
       "Escape|quits")

arcade_program(antcannon "Ant and Cannon" antcannon
  "Aim a cannon with the mouse while an ant walks along the horizon"
  "A landscape with a cannon at its left edge that follows the mouse, and an ant walking along the horizon from right to left, over and over. There is nothing to win or lose."
  "Escape quits."
  KEYS "mouse|aims the cannon"
       "Escape|quits")
