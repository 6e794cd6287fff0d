lumara_fuzz(text_engine_font DEPS text_engine)
