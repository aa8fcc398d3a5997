extends Spatial

# The peer scene: N birds thrown on ballistic arcs from far down the field at a row of five eggs
# and thrown again once done with (behind the eggs, under the ground, or five seconds in the air).
# Every contact that begins is counted. Run with --fixed-fps 60: each frame is 1/60 s of game time,
# physics steps at 50 Hz.
#   --bench-birds=N    birds (default 20)
#   --bench-frames=N   frames before it quits (default 3600); frames 600.. are measured
# Prints BENCH lines: the whole process's CPU over the measured frames (read from /proc in the
# kernel's 10 ms ticks), the mean frame time, the time in this script's physics callback, and the
# counts.

const BirdScene = preload("res://bird.tscn")

const MEASURE_FROM = 600
const GRAVITY = 9.8
const LAUNCH_Z = 40.0
const BEHIND_Z = -4.0
const UNDER_Y = -3.0
const MAX_FLIGHT = 5.0
const SEED = 20240601

var birds = 20
var frames = 3600
var bodies = []
var flight = []
var egg_x = []
var rng = RandomNumberGenerator.new()
var frame = 0
var contacts = 0
var relaunches = 0
var script_us = 0
var cpu_from = 0
var wall_from = 0
var finished = false


func _ready():
	for arg in OS.get_cmdline_args():
		if arg.begins_with("--bench-birds="):
			birds = int(arg.split("=")[1])
		elif arg.begins_with("--bench-frames="):
			frames = int(arg.split("=")[1])
	rng.seed = SEED
	for egg in $Eggs.get_children():
		egg_x.append(egg.translation.x)
	for i in range(birds):
		var body = BirdScene.instance()
		$Birds.add_child(body)
		body.connect("body_entered", self, "_on_contact")
		bodies.append(body)
		flight.append(0.0)
		launch(i)


func launch(i):
	var from = Vector3(rng.randf_range(-10.0, 10.0), rng.randf_range(1.5, 4.0), LAUNCH_Z + rng.randf_range(-2.0, 2.0))
	var to = Vector3(egg_x[rng.randi_range(0, egg_x.size() - 1)] + rng.randf_range(-1.5, 1.5), rng.randf_range(0.5, 2.5), 0.0)
	var t = rng.randf_range(1.2, 2.0)
	var body = bodies[i]
	body.global_transform = Transform(Basis(), from)
	body.linear_velocity = Vector3((to.x - from.x) / t, (to.y - from.y + 0.5 * GRAVITY * t * t) / t, (to.z - from.z) / t)
	body.angular_velocity = Vector3.ZERO
	body.sleeping = false
	flight[i] = 0.0


func _on_contact(_other):
	contacts += 1


func _physics_process(delta):
	var started = OS.get_ticks_usec()
	for i in range(birds):
		flight[i] += delta
		var p = bodies[i].global_transform.origin
		if p.z < BEHIND_Z or p.y < UNDER_Y or flight[i] > MAX_FLIGHT:
			relaunches += 1
			launch(i)
	if frame >= MEASURE_FROM:
		script_us += OS.get_ticks_usec() - started


# User and system CPU of the whole process so far, in microseconds (kernel ticks of 10 ms).
func process_cpu_us():
	var f = File.new()
	if f.open("/proc/self/stat", File.READ) != OK:
		return -1
	var fields = f.get_line()
	f.close()
	fields = fields.substr(fields.find_last(")") + 2).split(" ")
	return (int(fields[11]) + int(fields[12])) * 10000


func _process(_delta):
	if finished:
		return
	frame += 1
	if frame == MEASURE_FROM:
		cpu_from = process_cpu_us()
		wall_from = OS.get_ticks_usec()
	if frame < frames:
		return
	finished = true
	var measured = max(1, frames - MEASURE_FROM)
	print("BENCH birds=%d frames=%d measured=%d" % [birds, frames, measured])
	print("BENCH window_cpu_per_frame_us=%.2f mean_us=%.2f script_physics_process_per_frame_us=%.2f" % [
		float(process_cpu_us() - cpu_from) / measured, float(OS.get_ticks_usec() - wall_from) / measured,
		float(script_us) / measured])
	print("BENCH contacts=%d relaunches=%d" % [contacts, relaunches])
	get_tree().quit()
