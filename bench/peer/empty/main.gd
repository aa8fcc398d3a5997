extends Node


func _process(_delta):
	get_tree().quit()
