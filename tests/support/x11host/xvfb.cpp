/*
 * Launches Xvfb as a child process, learns its display number through a pipe named by -displayfd,
 * and exports it as DISPLAY. stop terminates and reaps the child, and the destructor calls it.
 */
#include "xvfb.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace X11Host {

Xvfb::~Xvfb ()
{
	stop ();
}

bool Xvfb::start ()
{
	int fds[2];
	if (pipe (fds) != 0)
	{
		error = std::string ("pipe: ") + std::strerror (errno);
		return false;
	}
	pid = fork ();
	if (pid < 0)
	{
		error = std::string ("fork: ") + std::strerror (errno);
		close (fds[0]);
		close (fds[1]);
		return false;
	}
	if (pid == 0)
	{
		close (fds[0]);
		// Quiet: the server's own log would bury the test's output.
		int devnull = open ("/dev/null", O_WRONLY);
		if (devnull >= 0)
		{
			dup2 (devnull, STDOUT_FILENO);
			dup2 (devnull, STDERR_FILENO);
		}
		std::string fd = std::to_string (fds[1]);
		execlp ("Xvfb", "Xvfb", "-displayfd", fd.c_str (), "-screen", "0", "1024x768x24",
		        "-nolisten", "tcp", "-noreset", static_cast<char*> (nullptr));
		// Reached only if exec fails; _exit skips the atexit handlers and stdio buffers copied by
		// fork.
		_exit (127);
	}
	// The parent closes its write end, so read sees end of file if the child dies without writing.
	close (fds[1]);
	std::string number;
	// The server writes its display number and a newline once it accepts connections.
	for (int waited = 0; waited < 20000;)
	{
		pollfd p {fds[0], POLLIN, 0};
		int r = poll (&p, 1, 100);
		if (r > 0)
		{
			char c;
			ssize_t n = read (fds[0], &c, 1);
			if (n <= 0)
				break;
			if (c == '\n')
				break;
			number += c;
			continue;
		}
		// Only quiet 100 ms polls count toward the 20000 ms limit, and each one also checks
		// whether the child has exited.
		waited += 100;
		int status;
		if (waitpid (pid, &status, WNOHANG) == pid)
		{
			// The child is already reaped, so pid is cleared to keep stop from signalling or
			// waiting on it.
			pid = -1;
			break;
		}
	}
	close (fds[0]);
	if (number.empty ())
	{
		error = "Xvfb did not start (is the xvfb package installed?)";
		stop ();
		return false;
	}
	displayName = ":" + number;
	setenv ("DISPLAY", displayName.c_str (), 1);
	return true;
}

void Xvfb::stop ()
{
	if (pid > 0)
	{
		kill (pid, SIGTERM);
		int status;
		waitpid (pid, &status, 0);
		pid = -1;
	}
}

} // namespace X11Host
