// Starts what the browser tests need and ends it again: the playground's own server
// (scripts/serve.mjs) on a free loopback port, and Debian's chromium, headless, with a new empty
// profile, driven by playwright-core.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const web = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

export const CHROMIUM = process.env.NUV_CHROMIUM ?? '/usr/bin/chromium';

const CHROMIUM_FLAGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

function startServer() {
  return new Promise((resolve, reject) => {
    const server = spawn(process.execPath, [path.join(web, 'scripts/serve.mjs'), '--port', '0'], {
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    const timer = setTimeout(() => {
      server.kill();
      reject(new Error('the server did not start within 10 s'));
    }, 10000);
    let said = '';
    server.stdout.on('data', (chunk) => {
      said += chunk;
      const found = /serving (http:\/\/\S+)/.exec(said);
      if (found) {
        clearTimeout(timer);
        resolve({ server, url: found[1] });
      }
    });
    server.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`the server ended with ${code}`));
    });
  });
}

// Returns {url, context, newPage(), close()}; close() ends the browser and the server and
// removes the profile.
export async function launch() {
  const { server, url } = await startServer();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'nuv-chromium-'));
  let context;
  try {
    context = await chromium.launchPersistentContext(profile, {
      executablePath: CHROMIUM,
      headless: true,
      args: CHROMIUM_FLAGS,
      viewport: { width: 1280, height: 800 },
      timeout: 30000,
    });
  } catch (error) {
    server.kill();
    fs.rmSync(profile, { recursive: true, force: true });
    throw error;
  }
  return {
    url,
    context,
    async newPage() {
      const page = await context.newPage();
      page.on('pageerror', (error) => console.error(`page error: ${error.message}`));
      return page;
    },
    async close() {
      await context.close().catch(() => {});
      server.kill();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}
