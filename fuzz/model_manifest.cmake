lumara_fuzz(model_manifest DEPS models)
