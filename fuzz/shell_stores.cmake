lumara_fuzz(shell_stores DEPS shell)
