// unsupported.mjs -- what an engine's adapter throws for a call the engine cannot make.
export class Unsupported extends Error {
  constructor(engine, what) {
    super(`${engine} cannot ${what}`);
    this.name = 'Unsupported';
  }
}
