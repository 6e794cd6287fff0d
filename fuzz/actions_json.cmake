lumara_fuzz(actions_json DEPS actions)
