lumara_fuzz(assistant_config DEPS ai_connect)
